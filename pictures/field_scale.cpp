// What a field picture's drawing computes from its data alone: the colour scale's top, the
// vectors' magnification and the map's layout (no Cairo, so that a build without it still makes
// the pictures' data).
#include "pictures/field_scale.h"

#include <algorithm>
#include <cmath>

#include "pictures/colour_scale.h"

namespace orv::pictures {
namespace {

constexpr double kMaxMagnification = 10000.0;

bool InArea(const FieldPicture& p, double x, double y) {
  const double a = p.area_mm / 2 + 1e-9;
  return p.area_mm > 0 && std::fabs(x) <= a && std::fabs(y) <= a;
}

}  // namespace

// The largest size the colour scale must show: of the samples inside the area when it holds any
// (the field's corners, where a correction cannot reach, would otherwise wash the area out), else
// of all. *overall: the largest of all samples.
double HeatReference(const FieldPicture& p, double* overall) {
  const SizeGrid& g = p.heat;
  double inside = -1.0, all = 0.0;
  if (g.Empty()) return *overall = 0.0;
  for (int r = 0; r < g.rows; ++r) {
    for (int c = 0; c < g.cols; ++c) {
      const double v = g.um[static_cast<size_t>(r) * g.cols + c];
      if (!std::isfinite(v)) continue;
      all = std::max(all, v);
      const double x = g.x0 + (g.x1 - g.x0) * c / (g.cols - 1);
      const double y = g.y1 - (g.y1 - g.y0) * r / (g.rows - 1);
      if (InArea(p, x, y)) inside = std::max(inside, v);
    }
  }
  *overall = all;
  return inside >= 0 ? inside : all;
}

// The longest vector the magnification is made for: inside the area when it holds any, as above;
// flagged points (typing errors, most likely) do not count unless all are flagged.
double MaxVector(const FieldPicture& p) {
  const bool all_flagged = std::all_of(p.vectors.begin(), p.vectors.end(),
                                       [](const ErrorVector& v) { return v.flagged; });
  double inside = -1.0, all = 0.0;
  for (const ErrorVector& v : p.vectors) {
    const double len = std::hypot(v.dx, v.dy);
    if (!std::isfinite(len + v.x + v.y) || (v.flagged && !all_flagged)) continue;
    all = std::max(all, len);
    if (InArea(p, v.x, v.y)) inside = std::max(inside, len);
  }
  return inside >= 0 ? inside : all;
}

// The typical distance between neighbouring points, mm: the side of the square they span over
// the number of gaps per side of a square grid of as many points.
double Spacing(const FieldPicture& p) {
  if (p.vectors.size() < 2) return p.field_mm / 8;
  double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
  for (const ErrorVector& v : p.vectors) {
    x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
    y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
  }
  const double side = std::max(x1 - x0, y1 - y0);
  const double per_side = std::max(1.0, std::sqrt(static_cast<double>(p.vectors.size())) - 1);
  return side > 0 ? side / per_side : p.field_mm / 8;
}

SizeGrid SampleField(double field_mm, int samples,
                     const std::function<double(double, double)>& size_um) {
  SizeGrid g;
  if (samples < 2) return g;
  g.cols = g.rows = samples;
  g.x0 = g.y0 = -field_mm / 2;
  g.x1 = g.y1 = field_mm / 2;
  g.um.reserve(static_cast<size_t>(samples) * samples);
  for (int r = 0; r < samples; ++r) {
    for (int c = 0; c < samples; ++c) {
      g.um.push_back(
          size_um(g.x0 + field_mm * c / (samples - 1), g.y1 - field_mm * r / (samples - 1)));
    }
  }
  return g;
}

double ScaleTopUm(const FieldPicture& picture) {
  if (picture.heat_max_um > 0 && std::isfinite(picture.heat_max_um)) return picture.heat_max_um;
  double overall = 0.0;
  return RoundUpScale(std::max(1.0, HeatReference(picture, &overall)));
}

double Magnification(const FieldPicture& picture) {
  if (picture.vectors.empty()) return 1.0;
  const bool fixed = picture.heat_max_um > 0 && std::isfinite(picture.heat_max_um);
  const double longest = fixed ? picture.heat_max_um / 1000.0 : MaxVector(picture);
  if (!(longest > 0)) return 1.0;
  // Capped: below a micrometre a vector says nothing, and the files keep 1 nm.
  return std::min(kMaxMagnification, RoundDown125(Spacing(picture) * 0.9 / longest));
}

MapLayout LayoutOf(const FieldPicture& picture, double width, double height) {
  const double column = std::clamp(width * 0.28, 220.0, 360.0);
  MapLayout m;
  m.left = 64;
  m.top = 74;
  m.side = std::max(40.0, std::min(height - m.top - 56, width - m.left - column - 40));
  const double field =
      picture.field_mm > 0 && std::isfinite(picture.field_mm) ? picture.field_mm : 1.0;
  m.half_mm = field / 2 * 1.04;  // a margin so that the field's outline shows
  return m;
}

}  // namespace orv::pictures
