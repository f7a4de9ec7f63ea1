/*
 * Adds noise from a per-device seeded generator to both coordinates, so each reading advances the
 * sequence.
 */
#include "host/sim/measuring.h"

#include <cmath>

namespace orv::sim {

MeasuringDevice::MeasuringDevice(uint64_t seed, double noise) : rng_(seed), noise_(0.0, noise) {}

Point2 MeasuringDevice::Read(Point2 p) {
  const double x = p.x + noise_(rng_);
  const double y = p.y + noise_(rng_);
  // Rounded after the noise, to three decimals: 1.23456 gives 1.235.
  return {std::round(x * 1000.0) / 1000.0, std::round(y * 1000.0) / 1000.0};
}

CameraDevice::CameraDevice(uint64_t seed, double noise) : rng_(seed), noise_(0.0, noise) {}

Point2 CameraDevice::Read(Point2 p) {
  // Braces evaluate left to right, so x draws its noise first.
  return {p.x + noise_(rng_), p.y + noise_(rng_)};
}

}  // namespace orv::sim
