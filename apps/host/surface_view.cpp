/*
 * Draws the work surface scaled to fit the widget and centred in it. A 50 ms timer compares the
 * surface's version with the one last painted and requests a repaint only when they differ, so
 * several changes between two ticks cost one redraw.
 */
#include "apps/host/surface_view.h"

#include <QImage>
#include <QPainter>
#include <QTimer>
#include <algorithm>

SurfaceView::SurfaceView(orv::host::WorkSurface* surface, QWidget* parent)
    : QWidget(parent), surface_(surface), timer_(new QTimer(this)) {
  setMinimumSize(320, 320);
  connect(timer_, &QTimer::timeout, this, [this] { Refresh(); });
  timer_->start(50);
}

void SurfaceView::SetField(double field_mm) {
  // Zero or a negative size keeps the previous field, so paintEvent never divides by a zero
  // extent.
  if (field_mm > 0.0) field_mm_ = field_mm;
  drawn_version_ = ~uint64_t{0};
  update();
}

void SurfaceView::ShowErrors(bool on) {
  show_errors_ = on;
  update();
}

void SurfaceView::Refresh() {
  if (surface_->Version() != drawn_version_) update();
}

void SurfaceView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0x50, 0x55, 0x5c));
  const int side = std::max(1, std::min(width(), height()) - 16);
  // For a 100 mm field the margin is 4 and half is 54; a 540 pixel side then gives 5 pixels per
  // mm.
  const double margin = field_mm_ * 0.04;
  const double half = field_mm_ / 2 + margin;
  orv::host::SurfaceView view{-half, -half, half, half, side / (2 * half)};
  view.scale_bar = true;
  view.error_overlay = show_errors_;
  view.field_mm = field_mm_;
  // Read before rendering: a change arriving during Render leaves the versions different, and the
  // next tick repaints.
  drawn_version_ = surface_->Version();
  const orv::host::RgbaImage image = surface_->Render(view);
  if (image.width <= 0) return;
  // QImage wraps the pixel buffer without copying, so image must outlive sheet.
  const QImage sheet(image.pixels.data(), image.width, image.height, image.width * 4,
                     QImage::Format_RGBA8888);
  const int x0 = (width() - image.width) / 2, y0 = (height() - image.height) / 2;
  painter.drawImage(x0, y0, sheet);

  // The field's outline and centre, in a light colour that the marks do not use.
  const double s = view.px_per_mm;
  painter.setPen(QPen(QColor(0x9a, 0xb8, 0xd8), 1, Qt::DashLine));
  painter.drawRect(QRectF(x0 + margin * s, y0 + margin * s, field_mm_ * s, field_mm_ * s));
  const QPointF c(x0 + half * s, y0 + half * s);
  painter.drawLine(c - QPointF(6, 0), c + QPointF(6, 0));
  painter.drawLine(c - QPointF(0, 6), c + QPointF(0, 6));
}
