/*
 * Keeps the burnt lines of a work surface and draws them as a pixel image or as SVG. Burn and
 * Clear change the list under the mutex and raise the version, so a caller can compare versions to
 * see whether the lines may have changed. Render and ToSvg work on the copy that Lines returns, so
 * the lock is not held while drawing; calling them with the mutex already held would deadlock.
 */
#include "host/work_surface.h"

#include <cmath>
#include <cstdio>

namespace orv::host {
namespace {

constexpr int kMaxSide = 16384;                        // pixels: larger views are refused
constexpr uint8_t kInk[4] = {0x1a, 0x1a, 0x2e, 0xff};  // burnt mark on the white sheet

void Plot(RgbaImage& image, int x, int y) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
  uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
  for (int i = 0; i < 4; ++i) p[i] = kInk[i];
}

}  // namespace

// Packed as 0xRRGGBBAA: ink reads 0x1a1a2eff and blank sheet 0xffffffff, so the 0 returned outside
// the image matches neither.
uint32_t RgbaImage::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// An empty line is dropped here because Render reads points[0] of each stored line unchecked.
void WorkSurface::Burn(int run, std::vector<PointMm> points) {
  if (points.empty()) return;
  std::lock_guard<std::mutex> lock(mu_);
  lines_.push_back(BurntLine{run, std::move(points)});
  ++version_;
}

void WorkSurface::Clear() {
  std::lock_guard<std::mutex> lock(mu_);
  lines_.clear();
  ++version_;
}

std::vector<BurntLine> WorkSurface::Lines() const {
  std::lock_guard<std::mutex> lock(mu_);
  return lines_;
}

std::vector<BurntLine> WorkSurface::LinesOfRun(int run) const {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<BurntLine> out;
  for (const BurntLine& line : lines_) {
    if (line.run == run) out.push_back(line);
  }
  return out;
}

size_t WorkSurface::LineCount() const {
  std::lock_guard<std::mutex> lock(mu_);
  return lines_.size();
}

uint64_t WorkSurface::Version() const {
  std::lock_guard<std::mutex> lock(mu_);
  return version_;
}

RgbaImage WorkSurface::Render(const SurfaceView& view) const {
  RgbaImage image;
  const double s = view.px_per_mm;
  const double w = (view.x1 - view.x0) * s, h = (view.y1 - view.y0) * s;
  // The negated comparisons also refuse NaN. At 10 pixels per mm a view 100 mm wide is 1000
  // pixels; at 200 it would be 20000, above the limit, and the image is returned as constructed.
  if (!(s > 0.0) || !(w >= 1.0) || !(h >= 1.0) || w > kMaxSide || h > kMaxSide) return image;
  image.width = static_cast<int>(std::ceil(w));
  image.height = static_cast<int>(std::ceil(h));
  image.pixels.assign(static_cast<size_t>(image.width) * image.height * 4, 0xff);

  auto to_px = [&](const PointMm& p, double* px, double* py) {
    *px = (p.x - view.x0) * s;
    *py = (view.y1 - p.y) * s;
  };
  for (const BurntLine& line : Lines()) {
    double ax, ay;
    to_px(line.points[0], &ax, &ay);
    if (line.points.size() == 1) Plot(image, static_cast<int>(ax), static_cast<int>(ay));
    for (size_t i = 1; i < line.points.size(); ++i) {
      double bx, by;
      to_px(line.points[i], &bx, &by);
      // Steps of at most half a pixel; segments far outside the window are skipped whole.
      const bool outside = (ax < 0 && bx < 0) || (ay < 0 && by < 0) ||
                           (ax >= image.width && bx >= image.width) ||
                           (ay >= image.height && by >= image.height);
      // NaN fails every comparison above and so does not count as outside; the sum is non-finite
      // if any coordinate is, which keeps such values from the integer casts.
      if (!outside && std::isfinite(ax + ay + bx + by)) {
        const double len = std::hypot(bx - ax, by - ay);
        // A 3 pixel segment takes 6 steps, hence 7 plots; the minimum of 1 keeps a zero-length
        // segment from dividing by zero.
        const int steps = std::max(1, static_cast<int>(std::ceil(len * 2.0)));
        for (int k = 0; k <= steps; ++k) {
          const double t = static_cast<double>(k) / steps;
          Plot(image, static_cast<int>(std::floor(ax + (bx - ax) * t)),
               static_cast<int>(std::floor(ay + (by - ay) * t)));
        }
      }
      ax = bx;
      ay = by;
    }
  }
  return image;
}

std::string WorkSurface::ToSvg(const SurfaceView& view) const {
  char buf[256];
  const double w = view.x1 - view.x0, h = view.y1 - view.y0;
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // One user unit is one millimetre. With x and y both from -50 to 50 the viewBox is "-50 -50 100
  // 100": its top edge is the negated y1.
  std::snprintf(buf, sizeof buf,
                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.3fmm\" height=\"%.3fmm\" "
                "viewBox=\"%.4f %.4f %.4f %.4f\">\n",
                w, h, view.x0, -view.y1, w, h);
  svg += buf;
  std::snprintf(buf, sizeof buf,
                "<rect x=\"%.4f\" y=\"%.4f\" width=\"%.4f\" height=\"%.4f\" "
                "fill=\"white\"/>\n",
                view.x0, -view.y1, w, h);
  svg += buf;
  svg += "<g fill=\"none\" stroke=\"#1a1a2e\" stroke-width=\"0.05\" stroke-linecap=\"round\">\n";
  for (const BurntLine& line : Lines()) {
    std::snprintf(buf, sizeof buf, "<polyline data-run=\"%d\" points=\"", line.run);
    svg += buf;
    // Points are added one at a time, so buf has to hold only one pair however long the line is.
    for (size_t i = 0; i < line.points.size(); ++i) {
      // SVG's Y runs downwards: the field's Y is negated.
      std::snprintf(buf, sizeof buf, "%s%.4f,%.4f", i == 0 ? "" : " ", line.points[i].x,
                    -line.points[i].y);
      svg += buf;
    }
    svg += "\"/>\n";
  }
  svg += "</g>\n</svg>\n";
  return svg;
}

}  // namespace orv::host
