#include "dialogs/verification/sim_bench.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "calibration/measured_text.h"
#include "dialogs/common/figures.h"

namespace orvcali {

namespace {

using orv::host::PointMm;

// The crossing of segments a0-a1 and b0-b1, when they cross.
std::optional<PointMm> Cross(PointMm a0, PointMm a1, PointMm b0, PointMm b1) {
  const double dax = a1.x - a0.x, day = a1.y - a0.y;
  const double dbx = b1.x - b0.x, dby = b1.y - b0.y;
  const double den = dax * dby - day * dbx;
  if (std::fabs(den) < 1e-15) return std::nullopt;
  const double t = ((b0.x - a0.x) * dby - (b0.y - a0.y) * dbx) / den;
  const double u = ((b0.x - a0.x) * day - (b0.y - a0.y) * dax) / den;
  if (t < 0 || t > 1 || u < 0 || u > 1) return std::nullopt;
  return PointMm{a0.x + t * dax, a0.y + t * day};
}

PointMm Crossing(const std::vector<PointMm>& a, const std::vector<PointMm>& b) {
  for (size_t i = 1; i < a.size(); ++i) {
    for (size_t j = 1; j < b.size(); ++j) {
      if (auto p = Cross(a[i - 1], a[i], b[j - 1], b[j])) return *p;
    }
  }
  // No crossing (a stopped run): the middle of the first line.
  return a.empty() ? PointMm{} : a[a.size() / 2];
}

// The index of the sample of a burnt square that lies farthest in direction (dx, dy).
size_t Extreme(const std::vector<PointMm>& points, double dx, double dy) {
  size_t best = 0;
  for (size_t i = 1; i < points.size(); ++i) {
    if (points[i].x * dx + points[i].y * dy > points[best].x * dx + points[best].y * dy) best = i;
  }
  return best;
}

struct Line2 {
  PointMm at;             // a point of the line
  double dx = 0, dy = 0;  // its direction
};

// The least-squares line through points (centroid and principal direction).
Line2 FitLine(const std::vector<PointMm>& points) {
  Line2 line;
  for (const PointMm& p : points) {
    line.at.x += p.x / points.size();
    line.at.y += p.y / points.size();
  }
  double sxx = 0, syy = 0, sxy = 0;
  for (const PointMm& p : points) {
    sxx += (p.x - line.at.x) * (p.x - line.at.x);
    syy += (p.y - line.at.y) * (p.y - line.at.y);
    sxy += (p.x - line.at.x) * (p.y - line.at.y);
  }
  const double angle = 0.5 * std::atan2(2 * sxy, sxx - syy);
  line.dx = std::cos(angle);
  line.dy = std::sin(angle);
  return line;
}

// A corner of a closed burnt square: the crossing of the lines fitted to the samples of its two
// edges next to it (the jitter of the single corner sample averages out).
PointMm Corner(const std::vector<PointMm>& closed, double dx, double dy) {
  constexpr size_t kSide = 8;              // samples of each edge, 0.25 mm apart
  const size_t count = closed.size() - 1;  // the last sample closes the square at the first
  if (closed.size() < 2 * kSide + 2) return closed[Extreme(closed, dx, dy)];
  const size_t c = Extreme(closed, dx, dy) % count;
  std::vector<PointMm> before, after;
  for (size_t k = 1; k <= kSide; ++k) {
    before.push_back(closed[(c + count - k) % count]);
    after.push_back(closed[(c + k) % count]);
  }
  const Line2 a = FitLine(before), b = FitLine(after);
  const double den = a.dx * b.dy - a.dy * b.dx;
  if (std::fabs(den) < 1e-9) return closed[c];
  const double t = ((b.at.x - a.at.x) * b.dy - (b.at.y - a.at.y) * b.dx) / den;
  return PointMm{a.at.x + t * a.dx, a.at.y + t * a.dy};
}

}  // namespace

std::vector<PointMm> LandedCorrectionPoints(const std::vector<orv::host::BurntLine>& lines, int n) {
  std::vector<PointMm> landed;
  if (static_cast<int>(lines.size()) < 6 + 2 * n * n) return landed;
  for (int k = 0; k < n * n; ++k) {
    landed.push_back(Crossing(lines[6 + 2 * k].points, lines[7 + 2 * k].points));
  }
  return landed;
}

std::vector<PointMm> LandedCameraMarks(const std::vector<orv::host::BurntLine>& lines, int count,
                                       bool camera_on) {
  std::vector<PointMm> landed;
  const int first = camera_on ? 0 : 6;
  if (static_cast<int>(lines.size()) < first + 7 * count) return landed;
  for (int k = 0; k < count; ++k) {
    landed.push_back(Crossing(lines[first + 7 * k].points, lines[first + 7 * k + 3].points));
  }
  return landed;
}

std::string MeasuredValueFile(const std::vector<PointMm>& landed,
                              orv::sim::MeasuringDevice& device) {
  std::vector<tagCalPoint> points;
  for (const PointMm& p : landed) {
    const orv::sim::Point2 read = device.Read({p.x, p.y});
    points.push_back({p.x, p.y, read.x, read.y});
  }
  return orv::FormatMeasuredText(points, 3);
}

FigureError VerificationCornerError(const std::vector<orv::host::BurntLine>& lines, double field,
                                    float step, double area) {
  const std::vector<tagPathData> figure = VerificationFigure(field, step);
  FigureError error;
  double sum = 0.0;
  for (size_t i = 4; i < figure.size() && i < lines.size(); ++i) {
    const tagPOINTF corner = figure[i].vLines[0][2];  // (q, q): the square's half size q
    const double h = corner.x;
    if (h > area / 2 + 1e-9 || lines[i].points.empty()) continue;
    const struct { double x, y; } corners[4] = {{-h, -h}, {-h, h}, {h, h}, {h, -h}};
    for (const auto& c : corners) {
      const PointMm got = Corner(lines[i].points, c.x, c.y);
      const double d = std::hypot(got.x - c.x, got.y - c.y) * 1000.0;
      sum += d * d;
      error.max_um = std::max(error.max_um, d);
      ++error.points;
    }
  }
  if (error.points > 0) error.rms_um = std::sqrt(sum / error.points);
  return error;
}

}  // namespace orvcali
