#include "apps/host/camera_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <memory>

#include "framework/window_state.h"

CameraView::CameraView(HostCamera* camera, std::function<void(double, double)> clicked,
                       QWidget* parent)
    : QWidget(parent), camera_(camera), clicked_(std::move(clicked)), timer_(new QTimer(this)) {
  setMinimumSize(320, 240);
  setToolTip(QStringLiteral("单击标刻小十字 (click to mark a small cross there)"));
  connect(timer_, &QTimer::timeout, this, [this] { NextFrame(); });
  timer_->start(150);
  NextFrame();
}

void CameraView::NextFrame() {
  if (camera_ == nullptr) return;
  {
    bool del = false;
    VisionBitmap* bmp = camera_->Service()->GetWorkerBmp(del);
    if (bmp == nullptr) return;  // no frame: the picture stays as it was
    frame_ = QImage(reinterpret_cast<const uchar*>(bmp->pixels.data()), bmp->width, bmp->height,
                    bmp->width * 4, QImage::Format_RGB32)
                 .copy();
    if (del) delete bmp;
    update();
  }
}

QRectF CameraView::PictureRect() const {
  if (frame_.isNull()) return {};
  const double scale = std::min(width() / static_cast<double>(frame_.width()),
                                height() / static_cast<double>(frame_.height()));
  const double w = frame_.width() * scale, h = frame_.height() * scale;
  return {(width() - w) / 2, (height() - h) / 2, w, h};
}

void CameraView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (!frame_.isNull()) painter.drawImage(PictureRect(), frame_);
}

void CameraView::mousePressEvent(QMouseEvent* event) {
  const QRectF r = PictureRect();
  if (r.isEmpty() || !r.contains(event->position())) return;
  double x = 0, y = 0;
  if (camera_->PointToCommand((event->position().x() - r.x()) / r.width(),
                              (event->position().y() - r.y()) / r.height(), &x, &y)) {
    clicked_(x, y);
  }
}
