// SurfaceView: a live view of the simulated laser's work surface in the Qt host, drawn by the
// shared field view (core/field_picture.h) and redrawn whenever the surface changes (polled by a
// timer on the GUI thread, so the marking thread never waits for the view). GUI thread only.
#pragma once

#include <QWidget>

#include "simhost/work_surface.h"

class QTimer;

class SurfaceView : public QWidget {
 public:
  SurfaceView(orv::host::WorkSurface* surface, QWidget* parent = nullptr);

  // The field shown: a square of field_mm centred on (0, 0).
  void SetField(double field_mm);
  // Redraws now when the surface changed since the last drawing.
  void Refresh();
  // Draws the last run's landing errors over the marks, or not.
  void ShowErrors(bool on);
  // The errors in the board's frame (the rotation and offset that fit them best taken off), or
  // against the galvo's axes.
  void InBoardFrame(bool on);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  orv::host::WorkSurface* surface_;
  double field_mm_ = 100.0;
  bool show_errors_ = true;
  bool board_frame_ = false;
  uint64_t drawn_version_ = ~uint64_t{0};
  QTimer* timer_;
};
