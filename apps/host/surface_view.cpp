/*
 * Polls the surface's version every 50 ms and requests a repaint when it differs from the one last
 * drawn; paintEvent then draws the field at the widget's size. The setters store a setting and
 * call update(), so several changes in a row can end in one repaint.
 */
#include "apps/host/surface_view.h"

#include <QImage>
#include <QPainter>
#include <QTimer>

#include "apps/host/core/field_picture.h"

SurfaceView::SurfaceView(orv::host::WorkSurface* surface, QWidget* parent)
    : QWidget(parent), surface_(surface), timer_(new QTimer(this)) {
  setMinimumSize(320, 320);
  connect(timer_, &QTimer::timeout, this, [this] { Refresh(); });
  timer_->start(50);
}

void SurfaceView::SetField(double field_mm) {
  if (field_mm > 0.0) field_mm_ = field_mm;
  drawn_version_ = ~uint64_t{0};
  update();
}

void SurfaceView::ShowErrors(bool on) {
  show_errors_ = on;
  update();
}

void SurfaceView::InBoardFrame(bool on) {
  board_frame_ = on;
  update();
}

void SurfaceView::Refresh() {
  if (surface_->Version() != drawn_version_) update();
}

void SurfaceView::paintEvent(QPaintEvent*) {
  const orv::host::RgbaImage image = orv::host_app::DrawFieldView(
      *surface_, width(), height(), field_mm_, show_errors_, board_frame_, &drawn_version_);
  if (image.width <= 0) return;
  QPainter painter(this);
  // The QImage wraps image.pixels without copying them, so image must outlive this draw.
  painter.drawImage(0, 0,
                    QImage(image.pixels.data(), image.width, image.height, image.width * 4,
                           QImage::Format_RGBA8888));
}
