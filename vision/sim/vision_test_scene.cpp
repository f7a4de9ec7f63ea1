#include "vision/sim/vision_test_scene.h"

#include <cmath>

namespace orv::vision::testing {

using orv::sim::Point2;

std::vector<Point2> Grid(int n, double half) {
  std::vector<Point2> out;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c)
      out.push_back({-half + 2 * half * c / (n - 1), half - 2 * half * r / (n - 1)});
  return out;
}

std::vector<std::vector<Point2>> CrossFigure(const std::vector<Point2>& points, double area,
                                             double mark) {
  std::vector<std::vector<Point2>> lines;
  const double h = mark / 2;
  for (const Point2& p : points) {
    for (double d : {0.0, 0.1, -0.1}) lines.push_back({{p.x - h, p.y + d}, {p.x + h, p.y + d}});
    for (double d : {0.0, 0.1, -0.1}) lines.push_back({{p.x + d, p.y - h}, {p.x + d, p.y + h}});
    std::vector<Point2> rings;
    for (double r : {mark, mark + 0.1, mark + 0.2})
      for (int a = 0; a <= 360; a += 5)
        rings.push_back(
            {p.x - 0.1 + r * std::cos(a * M_PI / 180), p.y + r * std::sin(a * M_PI / 180)});
    lines.push_back(rings);
  }
  const double q = area / 4, l = 2 * mark;
  for (double d : {0.0, 0.1, 0.2, -0.1, -0.2}) {
    // d > 0: inside the corner; d < 0: outside (as the form's five glyph polylines).
    const double e = -d;
    lines.push_back({{q + e, q + l}, {q + e, q + e - l}, {q - e + l, q + e - l}});
  }
  return lines;
}

std::vector<orv::sim::InkLine> Land(const std::vector<std::vector<Point2>>& lines,
                                    const orv::sim::ScanHead& head) {
  return Land(lines, [&head](Point2 c) { return head.Landed(c.x, c.y); });
}

std::vector<orv::sim::InkLine> Land(const std::vector<std::vector<Point2>>& lines,
                                    const std::function<Point2(Point2)>& land) {
  std::vector<orv::sim::InkLine> out;
  for (const auto& line : lines) {
    orv::sim::InkLine ink;
    for (size_t k = 0; k + 1 < line.size(); ++k) {
      const Point2 a = line[k], b = line[k + 1];
      const int steps =
          std::max(1, static_cast<int>(std::ceil(std::hypot(b.x - a.x, b.y - a.y) / 0.25)));
      for (int s = (k == 0 ? 0 : 1); s <= steps; ++s) {
        const double t = static_cast<double>(s) / steps;
        ink.push_back(land({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}));
      }
    }
    out.push_back(ink);
  }
  return out;
}

}  // namespace orv::vision::testing
