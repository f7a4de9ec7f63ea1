// BenchWindow: the simulated bench beside the Qt host's main window, drawn over the shared bench
// state (core/bench_state.h): the safety door, the laser's ready state and its reason, a fresh
// sheet, and the calibration board under the camera. A top-level window of its own, which the
// module's modal dialogs do not block (they are modal to the main window only), as a dialog on
// the screen never blocks a physical bench. GUI thread only.
#pragma once

#include <QWidget>

#include "apps/host/core/bench_state.h"

class QCheckBox;
class QLabel;
class QLineEdit;

class BenchWindow : public QWidget {
 public:
  // camera: the simulated camera, or null (a real camera or none: no board to place).
  BenchWindow(CBaseFrame* frame, orv::host::WorkSurface* surface, HostCamera* camera);

 private:
  void ShowState();

  BenchState state_;
  QCheckBox* door_ = nullptr;
  QCheckBox* ready_ = nullptr;
  QLineEdit* reason_ = nullptr;
  QLabel* board_ = nullptr;
};
