/*
 * Builds the ink that vision tests put before the simulated camera. Grid gives the nominal points,
 * CrossFigure turns them into commanded polylines, and Land samples those along the beam's path
 * and moves each sample to where it lands. Distortion thus bends a line between its ends too.
 */
#include "vision/sim/vision_test_scene.h"

#include "dialogs/common/figures.h"
#include "sim/beam_path.h"

namespace orv::vision::testing {

using orv::sim::Point2;

// For n = 3 and half = 50 the first row is (-50, 50), (0, 50), (50, 50). n must be at least 2, as
// the step divides by n - 1.
std::vector<Point2> Grid(int n, double half) {
  std::vector<Point2> out;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c)
      out.push_back({-half + 2 * half * c / (n - 1), half - 2 * half * r / (n - 1)});
  return out;
}

// Marks keep the order of points and the glyph comes last, so polylines can be found by index.
std::vector<std::vector<Point2>> CrossFigure(const std::vector<Point2>& points, double area,
                                             double mark) {
  const float m = static_cast<float>(mark);
  std::vector<tagPathData> paths;
  for (const Point2& p : points) orvcali::AppendCameraMark(paths, p.x, p.y, m);
  for (const tagPathData& stroke : orvcali::CameraGlyph(area, 2.0f * m, 5)) paths.push_back(stroke);
  std::vector<std::vector<Point2>> lines;
  for (const tagPathData& path : paths) {
    for (const std::vector<tagPOINTF>& line : path.vLines) {
      std::vector<Point2>& out = lines.emplace_back();
      for (const tagPOINTF& v : line) out.push_back({v.x, v.y});
    }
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
    orv::sim::InkLine& ink = out.emplace_back();
    // Uncorrected, galvo units are commanded mm to scale: the line is straight in mm.
    for (const Point2& c : orv::sim::BeamPoints(line, [](Point2 p) { return p; }))
      ink.push_back(land(c));
  }
  return out;
}

}  // namespace orv::vision::testing
