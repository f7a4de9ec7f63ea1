/*
 * Builds the calibration test figures from a few sizes, keeping no state that changes between
 * calls. TicksAndStar opens CorrectionPoints, and CameraCorrectionPoints too when the camera is
 * off; the grid loops then append their points behind it. The two camera figures collect their
 * points through AppendCameraMark and close with the strokes of CameraGlyph. The order of the
 * polylines is part of the result: the tests address them by index.
 */
#include "dialogs/common/figures.h"

#include <algorithm>
#include <cmath>

namespace orvcali {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRingSteps = 73;  // 0, 5, ..., 360 degrees

// The casts are required: brace initialisation refuses an implicit narrowing from double to float.
// Sums passed in here are therefore rounded once, at the end.
tagPOINTF P(double x, double y) {
  return {static_cast<float>(x), static_cast<float>(y)};
}

}  // namespace

std::vector<tagPathData> MaxFigure(double s) {
  const double h = s / 2;
  return {
      Polyline({P(-h, 0), P(h, 0)}),
      Polyline({P(0, -h), P(0, h)}),
      Polyline({P(-h, h), P(h, h), P(h, -h), P(-h, -h), P(-h, h)}),
      Polyline({P(8, -8), P(8, 16)}),
  };
}

std::vector<tagPathData> NinePointRect(double w, double v, double mark_size) {
  const double hw = w / 2;
  const double h = v / 2;
  const double e = mark_size / 2;
  // The caps keep tick and triangle at a fixed size on large areas and shrink them on small ones.
  // For v = 100, h is 50 and the caps give a, b, c, d = 10, 5, 12, 15; for v = 20, h is 10 and
  // they are 5, 2.5, 7.5, 7.5.
  const double a = std::min(h / 2, 10.0);
  const double b = std::min(h / 4, 5.0);
  const double c = std::min(3 * h / 4, 12.0);
  const double d = std::min(3 * h / 4, 15.0);
  return {
      Polyline({P(-hw, 0), P(hw, 0)}),
      Polyline({P(0, -hw), P(0, hw)}),
      Polyline({P(-h - e, h), P(h + e, h)}),
      Polyline({P(h, h + e), P(h, -h - e)}),
      Polyline({P(h + e, -h), P(-h - e, -h)}),
      Polyline({P(-h, -h - e), P(-h, h + e)}),
      Polyline({P(a, -b), P(a, c)}),
      Polyline({P(a - h, h - b), P(d - h, h - d), P(b - h, h - d), P(a - h, h - b)}),
  };
}

std::vector<tagPathData> VerificationFigure(double w, float square_step) {
  const double hw = w / 2;
  std::vector<tagPathData> paths = {
      Polyline({P(-hw, 0), P(hw, 0)}),
      Polyline({P(0, hw), P(0, -hw)}),
      Polyline({P(-hw, hw), P(hw, -hw)}),
      Polyline({P(-hw, -hw), P(hw, hw)}),
  };
  const double s = square_step < 5.0f ? square_step : 5.0;
  // Returning here also keeps the division below from running with a zero step.
  if (!(s > 0.0)) return paths;
  // Rounding up keeps the last square from shrinking to a point or turning inside out. w = 100, s
  // = 3 gives k = 17, and i = 16 a half side of 50 - 48 = 2; s = 5 gives k = 10, ending at half
  // side 5.
  const int k = static_cast<int>(std::ceil(w / (2 * s)));
  for (int i = 0; i < k; ++i) {
    const double p = i * s - hw;
    const double q = hw - i * s;
    paths.push_back(Polyline({P(p, p), P(p, q), P(q, q), P(q, p), P(p, p)}));
  }
  return paths;
}

std::vector<tagPathData> TicksAndStar(double v, double m) {
  std::vector<tagPathData> paths;
  // The ticks beside the area: first x in double, the others in float arithmetic from it.
  const float l0 = static_cast<float>(-v / 2 - 8);
  const float l1 = l0 + 4.0f;
  const float l2 = l1 - 2.0f;
  paths.push_back(Polyline({{l0, 0.0f}, {l1, 0.0f}, {l2, 2.0f}}));
  const float r0 = static_cast<float>(v / 2 + 4);
  const float r1 = r0 + 4.0f;
  const float r2 = r1 - 2.0f;
  paths.push_back(Polyline({{r0, 0.0f}, {r1, 0.0f}, {r2, 2.0f}}));
  const double h = m / 2;
  paths.push_back(Polyline({P(-h, 0), P(h, 0)}));
  paths.push_back(Polyline({P(0, -h), P(0, h)}));
  paths.push_back(Polyline({P(-h, -h), P(h, h)}));
  paths.push_back(Polyline({P(-h, h), P(h, -h)}));
  return paths;
}

std::vector<tagPathData> CorrectionPoints(int n, double v, double m) {
  std::vector<tagPathData> paths = TicksAndStar(v, m);
  const double h = m / 2;
  // A grid of one point has no spacing, and g would divide by zero; such a call yields the ticks
  // and star alone.
  if (n < 2) return paths;
  const double g = v / (n - 1);
  for (int i = 0; i < n; ++i) {
    const double y = v / 2 - i * g;
    for (int j = 0; j < n; ++j) {
      const double x = j * g - v / 2;
      paths.push_back(Polyline({P(x - h, y), P(x + h, y)}));
      paths.push_back(Polyline({P(x, y - h), P(x, y + h)}));
    }
  }
  return paths;
}

void AppendCameraMark(std::vector<tagPathData>& paths, double x, double y, float m) {
  const double h = m / 2.0f;
  for (double dy : {0.0, 0.1, -0.1})
    paths.push_back(Polyline({P(x - h, y + dy), P(x + h, y + dy)}));
  for (double dx : {0.0, 0.1, -0.1})
    paths.push_back(Polyline({P(x + dx, y - h), P(x + dx, y + h)}));
  const double cx = static_cast<float>(x - 0.1);
  const double cy = static_cast<float>(y);
  // The rings share one polyline, so a short radial step of 0.1 at 0 degrees joins one ring to the
  // next.
  std::vector<tagPOINTF> rings;
  rings.reserve(3 * kRingSteps);
  for (double r : {static_cast<double>(m), m + 0.1, m + 0.2}) {
    for (int k = 0; k < kRingSteps; ++k) {
      const double a = k * 5.0 * kPi / 180.0;
      rings.push_back(P(cx + r * std::cos(a), cy + r * std::sin(a)));
    }
  }
  paths.push_back(Polyline(rings));
}

std::vector<tagPathData> CameraGlyph(double v, float l, int strokes) {
  const double q = v / 4;
  const double ll = l;
  std::vector<tagPathData> paths;
  // Stroke offsets: 0, then -0.1 and +0.1 (three strokes), then -0.2 and +0.2 (five).
  static const double kOffsets[] = {0.0, -0.1, -0.2, 0.1, 0.2};
  // Indexes into kOffsets that pick 0, -0.1 and +0.1. Five strokes read the table straight
  // through, so strokes must not exceed its five entries.
  const int order3[] = {0, 1, 3};
  for (int s = 0; s < strokes; ++s) {
    const double d = kOffsets[strokes == 3 ? order3[s] : s];
    // The offset moves the corner along the diagonal and the right end the opposite way in x,
    // while the top stays at q + ll. With q = 20, ll = 8, d = -0.1: (19.9, 28), (19.9, 11.9),
    // (28.1, 11.9).
    paths.push_back(Polyline({P(q + d, q + ll), P(q + d, q + d - ll), P(q - d + ll, q + d - ll)}));
  }
  return paths;
}

std::vector<tagPathData> CameraCorrectionPoints(int n, double v, float m, bool camera_on) {
  std::vector<tagPathData> paths;
  if (!camera_on) paths = TicksAndStar(v, m);
  if (n >= 2) {
    const double g = v / (n - 1);
    for (int i = 0; i < n; ++i) {
      const double y = v / 2 - i * g;
      for (int j = 0; j < n; ++j) AppendCameraMark(paths, j * g - v / 2, y, m);
    }
  }
  const std::vector<tagPathData> glyph = CameraGlyph(v, 2.0f * m, 5);
  paths.insert(paths.end(), glyph.begin(), glyph.end());
  return paths;
}

std::vector<tagPathData> CameraNinePoints(double v, float m) {
  std::vector<tagPathData> paths;
  for (int i = 0; i < 3; ++i) {
    // Row 0 is the top one at y = v / 2 and column 0 the left one, so the centre point is the
    // fifth mark appended.
    for (int j = 0; j < 3; ++j) AppendCameraMark(paths, (j - 1) * v / 2, (1 - i) * v / 2, m);
  }
  const std::vector<tagPathData> glyph = CameraGlyph(v, m, 3);
  paths.insert(paths.end(), glyph.begin(), glyph.end());
  return paths;
}

}  // namespace orvcali
