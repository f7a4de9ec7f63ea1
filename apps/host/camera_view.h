// CameraView: the host's live camera picture, from the vision service (GetWorkerBmp every
// 150 ms, as the CCD wizard draws it). A click asks the camera where to mark so that the mark
// lands where the camera sees the clicked point, and hands that field position to the window.
// GUI thread only. The camera is not owned and must outlive the view; without one (its library
// could not be loaded) the view stays black.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "apps/host/host_camera.h"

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
  // Where the picture is drawn, keeping its aspect.
  QRectF PictureRect() const;
  // Asks the service for the current picture.
  void NextFrame();

  HostCamera* camera_;
  std::function<void(double, double)> clicked_;
  QImage frame_;
  QTimer* timer_;
};
