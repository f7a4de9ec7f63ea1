/*
 * Turns a number from 0 to 1 into a colour and rounds values to plain figures for scales. The
 * rounding functions split v into a power of ten and a factor, then take the first listed factor
 * that passes, so the order of each list matters. Ticks builds its step from two of them.
 */
#include "pictures/colour_scale.h"

#include <cmath>

namespace orv::pictures {
namespace {

// Samples of the map at t = 0, 1/8, ..., 1, interpolated linearly between.
constexpr double kStops[9][3] = {
    {68, 1, 84},    {71, 44, 122}, {59, 81, 139},  {44, 113, 142}, {33, 144, 141},
    {39, 173, 129}, {92, 200, 99}, {170, 220, 50}, {253, 231, 37},
};

double Decade(double v) {
  return std::pow(10.0, std::floor(std::log10(v)));
}

}  // namespace

Rgb HeatColour(double t) {
  if (!(t > 0.0)) t = 0.0;
  if (t > 1.0) t = 1.0;
  const double f = t * 8.0;
  // At t = 1, f is 8: segment 7 with u = 1 yields the last sample and keeps i + 1 inside the
  // table.
  const int i = f >= 8.0 ? 7 : static_cast<int>(f);
  const double u = f - i;
  auto mix = [&](int c) { return (kStops[i][c] + (kStops[i + 1][c] - kStops[i][c]) * u) / 255.0; };
  return {mix(0), mix(1), mix(2)};
}

double RoundUp(double v) {
  if (!(v > 0.0) || !std::isfinite(v)) return 1.0;
  const double d = Decade(v);
  for (double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    // The tolerance lets 2 plus a rounding error stay 2 instead of jumping to 2.5.
    if (m * d >= v * (1 - 1e-12)) return m * d;
  }
  return 10.0 * d;
}

double RoundUpScale(double v) {
  if (!(v > 0.0) || !std::isfinite(v)) return 1.0;
  const double d = Decade(v);
  for (double m : {1.0, 1.2, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0}) {
    if (m * d >= v * (1 - 1e-12)) return m * d;
  }
  return 10.0 * d;
}

double RoundDown125(double v) {
  if (!(v > 0.0) || !std::isfinite(v)) return 1.0;
  const double d = Decade(v);
  for (double m : {5.0, 2.0, 1.0}) {
    if (m * d <= v * (1 + 1e-12)) return m * d;
  }
  return d;
}

std::vector<double> Ticks(double top) {
  std::vector<double> ticks;
  if (!(top > 0.0) || !std::isfinite(top)) return {0.0};
  double step = RoundDown125(top / 4.0);
  // For top = 15 the first step is 2, which makes 7.5 intervals; the step becomes 2.5 and makes 6.
  if (top / step > 6.5) step = RoundUp(top / 6.0);
  for (int k = 0; k * step <= top * (1 + 1e-9) && k < 20; ++k) ticks.push_back(k * step);
  return ticks;
}

}  // namespace orv::pictures
