// BenchWindow: the simulated bench beside the host's main window: the safety door, the laser's
// ready state and its reason, a fresh sheet on the work surface, and the calibration board under
// the camera. It is a top-level window of its own, which the module's modal dialogs do not block
// (they are modal to the main window only), as a dialog on the screen never blocks a physical
// bench. GUI thread only; the frame and the camera it is given outlive it.
#pragma once

#include <QWidget>

class CBaseFrame;
class QCheckBox;
class QLabel;
class QLineEdit;
class QTimer;
namespace orv::host {
class WorkSurface;
}
class HostCamera;

class BenchWindow : public QWidget {
 public:
  // camera: the simulated camera, or null (a real camera or none: no board to place).
  BenchWindow(CBaseFrame* frame, orv::host::WorkSurface* surface, HostCamera* camera);

 private:
  void ApplyInterlock();
  void ShowBoard();

  CBaseFrame* frame_;
  HostCamera* camera_;
  QCheckBox* door_ = nullptr;
  QCheckBox* ready_ = nullptr;
  QLineEdit* reason_ = nullptr;
  QLabel* board_ = nullptr;
};
