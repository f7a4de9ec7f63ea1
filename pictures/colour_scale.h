// The colour scale and the round numbers of the field pictures: a perceptually even colour map
// from dark blue-violet (0) through teal to yellow (1), which reads in grey print and for the
// common colour-vision deficiencies, and the rounding that gives scales and arrows plain values.
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <vector>

namespace orv::pictures {

struct Rgb {
  double r = 0.0, g = 0.0, b = 0.0;  // 0..1
};

// The colour of t in [0, 1]; t outside is clamped, a NaN gives the colour of 0.
Rgb HeatColour(double t);

// The smallest of 1, 2, 2.5, 5 times a power of ten that is >= v (v > 0; 0 or less gives 1).
double RoundUp(double v);
// The smallest of 1, 1.2, 1.5, 2, 2.5, 3, 4, 5, 6, 8 times a power of ten that is >= v: a colour
// scale's top, close above the data so that the range shown is spent on it.
double RoundUpScale(double v);
// The largest of 1, 2, 5 times a power of ten that is <= v (v > 0; 0 or less gives 1).
double RoundDown125(double v);
// Tick values from 0 to top inclusive in a round step (4 to 6 intervals when top is round).
std::vector<double> Ticks(double top);

}  // namespace orv::pictures
