// CameraView: the host's live camera picture, from the vision service (GetWorkerBmp every
// 150 ms, as the CCD wizard draws it). A click asks the service where to mark so that the mark
// lands where the camera sees the clicked point, and hands that field position to the window.
// GUI thread only. The service is not owned and must outlive the view.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "vision/opencv_vision.h"

class QTimer;

class CameraView : public QWidget {
 public:
  // clicked(x, y): the field position to mark at, in mm.
  CameraView(orv::vision::OpenCvVision* vision, std::function<void(double, double)> clicked,
             QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QRectF PictureRect() const;
  void NextFrame();  // asks the service for the current picture  // where the picture is drawn,
                     // keeping its aspect

  orv::vision::OpenCvVision* vision_;
  std::function<void(double, double)> clicked_;
  QImage frame_;
  QTimer* timer_;
};
