/*
 * Turns a true position into a reading: noise first, then rounding, so rounded readings stay on
 * the instrument's grid.
 */
#include "sim/measuring.h"

#include <cmath>

namespace orv::sim {

NoisyReader::NoisyReader(uint64_t seed, double noise, double per_mm)
    : rng_(seed), noise_(0.0, noise), per_mm_(per_mm) {}

Point2 NoisyReader::Read(Point2 p) {
  // x draws before y; swapping them changes every seeded reading.
  const double x = p.x + noise_(rng_);
  const double y = p.y + noise_(rng_);
  if (per_mm_ <= 0.0) return {x, y};
  return {std::round(x * per_mm_) / per_mm_, std::round(y * per_mm_) / per_mm_};
}

}  // namespace orv::sim
