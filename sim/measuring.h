// Simulated measuring instruments: read where a mark lies, with normal noise per axis from a
// seeded generator. MeasuringDevice is the operator's ruler or microscope (5 um, readings rounded
// to 0.001 mm); CameraDevice is the camera (3 um). One object per thread: Read draws from the
// object's own generator, so the same seed gives the same readings.
#pragma once

#include <cstdint>
#include <random>

#include "sim/scan_head.h"

namespace orv::sim {

// Reads a mark at p as p plus normal noise per axis, rounded to 1/per_mm mm (0: not rounded).
class NoisyReader {
 public:
  NoisyReader(uint64_t seed, double noise, double per_mm);
  Point2 Read(Point2 p);

 private:
  std::mt19937_64 rng_;
  std::normal_distribution<double> noise_;
  double per_mm_;
};

class MeasuringDevice : public NoisyReader {
 public:
  static constexpr double kNoise = 0.005;  // mm, one sigma per axis

  explicit MeasuringDevice(uint64_t seed = 1, double noise = kNoise)
      : NoisyReader(seed, noise, 1000.0) {}
};

class CameraDevice : public NoisyReader {
 public:
  static constexpr double kNoise = 0.003;  // mm, one sigma per axis

  explicit CameraDevice(uint64_t seed = 1, double noise = kNoise) : NoisyReader(seed, noise, 0.0) {}
};

}  // namespace orv::sim
