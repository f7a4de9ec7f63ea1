/*
 * Polls the picture on a timer, repaints when a new frame came, and scales that frame into the
 * widget. Clicks go through the same fit, at the current widget size, back to a field position.
 */
#include "apps/host/camera_view.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "apps/host/core/host_texts.h"

CameraView::CameraView(HostCamera* camera, std::function<void(double, double)> clicked,
                       QWidget* parent)
    : QWidget(parent), picture_(camera), clicked_(std::move(clicked)), timer_(new QTimer(this)) {
  setMinimumSize(320, 240);
  setToolTip(QString::fromWCharArray(orv::host_app::Say(orv::host_app::kCameraTip)));
  connect(timer_, &QTimer::timeout, this, [this] {
    if (picture_.Next()) update();
  });
  timer_->start(150);
  picture_.AskAhead();  // the first picture comes while the window is built
}

void CameraView::paintEvent(QPaintEvent*) {
  // Unless the timer took it first, the first paint waits here for the frame asked for in the
  // constructor; after that only the timer fetches frames.
  if (picture_.Asked()) picture_.Next();
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (picture_.Empty()) return;
  const auto place = picture_.Fit(width(), height());
  // Wraps the pixels without copying them, so frame must not be used after the next Next().
  const QImage frame(reinterpret_cast<const uchar*>(picture_.Pixels().data()), picture_.Width(),
                     picture_.Height(), picture_.Width() * 4, QImage::Format_RGB32);
  painter.drawImage(QRectF(place.x, place.y, place.width, place.height), frame);
}

void CameraView::mousePressEvent(QMouseEvent* event) {
  double x = 0, y = 0;
  if (picture_.ClickToField(event->position().x(), event->position().y(), width(), height(), &x,
                            &y))
    clicked_(x, y);
}
