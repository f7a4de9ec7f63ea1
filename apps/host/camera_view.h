// CameraView: the Qt host's live camera picture (core/camera_picture.h, every 150 ms, as the CCD
// wizard draws it). A click hands the field position to mark at to the window, so that the mark
// lands where the camera sees the clicked point. GUI thread only. The camera is not owned and
// must outlive the view; without one the view stays black.
#pragma once

#include <QWidget>
#include <functional>

#include "apps/host/core/camera_picture.h"

class QTimer;

class CameraView : public QWidget {
 public:
  // clicked(x, y): the field position to mark at, in mm.
  CameraView(HostCamera* camera, std::function<void(double, double)> clicked,
             QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  orv::host_app::CameraPicture picture_;
  std::function<void(double, double)> clicked_;
  QTimer* timer_;
};
