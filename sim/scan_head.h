// The simulated scan head: maps a commanded field position (mm) to where the mark lands, with the
// distortion model of a two-mirror galvo behind an f-theta lens (bow, lens residual, keystone,
// skew, scale, rotation, offset and lens ripple, applied in that order).
//
// Seed 0 (and the default constructor) give the nominal parameters; any other seed varies every
// parameter by up to +-30 % with its own std::mt19937_64. Tools use seed 1, the nominal head.
// WithBumps adds local distortions, as a mirror's flatness error or a lens defect gives: a few
// Gaussian bumps of random place, size and width, drawn from their own seed. Broad gives a field
// smoother than any lens's: a small affine part and a few broad bumps, no ripple; TwoMirror and
// Barrel two further families of the engine's benchmarks.
//
// Immutable after construction: Landed and FromGalvo may be called from any thread; Mark draws
// from the generator the caller passes.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace orv::sim {

struct HeadParams {
  double b = 0.35;      // bow of the two-mirror geometry
  double k1 = -0.006;   // lens residual, r^2 term
  double k2 = 0.0015;   // lens residual, r^4 term
  double k3 = 0.0;      // lens residual, r^6 term
  double sx = 1.004;    // scale X
  double sy = 0.997;    // scale Y
  double t = 0.002;     // keystone
  double q = 0.0008;    // skew
  double rot = 0.0015;  // rotation, rad
  double ox = 0.06;     // offset, mm
  double oy = -0.04;
  double ripple = 0.008;  // ripple amplitude, mm
  double wave = 0.23;     // ripple wavelength as a fraction of the field
  double distance = 1.6;  // mirror-to-field distance F as a fraction of the field
};

struct Point2 {
  double x = 0.0;
  double y = 0.0;
};

// A local distortion: the landed position p moves by (ax, ay) exp(-|p - c|^2 / (2 width^2)).
struct Bump {
  double cx = 0.0, cy = 0.0;  // centre, mm
  double ax = 0.0, ay = 0.0;  // displacement at the centre, mm
  double width = 1.0;         // standard deviation, mm
};

class ScanHead {
 public:
  static constexpr uint64_t kNominalSeed = 0;
  // The seed the tools use by default; it gives the nominal parameters.
  static constexpr uint64_t kDefaultToolSeed = 1;

  explicit ScanHead(double field_size = 100.0, uint64_t seed = kNominalSeed);

  double FieldSize() const { return field_; }
  const HeadParams& Params() const { return p_; }
  const std::vector<Bump>& Bumps() const { return bumps_; }

  // This head plus 3 to 5 bumps drawn from bump_seed: centres within 40 % of the field from its
  // centre, sizes 50 to 150 um in a random direction, widths 5 to 15 % of the field.
  ScanHead WithBumps(uint64_t bump_seed) const;

  // A head without lens distortion or ripple, drawn from seed: scales within 0.2 %, skew and
  // rotation within 0.001, offsets within 50 um, plus 3 to 5 bumps of 30 to 80 um with widths
  // of 15 to 30 % of the field, centres within 40 % of the field from its centre.
  static ScanHead Broad(double field_size, uint64_t seed);
  // The two-mirror head of seed (its parameters varied as the constructor varies them, from seed
  // + 1000) without the lens ripple: bow, lens residual, keystone and the affine part.
  static ScanHead TwoMirror(double field_size, uint64_t seed);
  // Barrel distortion and an affine part, drawn from seed: a lens residual with r^2, r^4 and
  // r^6 terms (-2 %, 0.6 % and -0.3 % at the field's half size, each within +-30 %), scales
  // within 0.4 %, skew within 0.001, rotation within 0.002, offsets within 50 um; no bow,
  // keystone or ripple. The r^6 term is beyond the engine's polynomial.
  static ScanHead Barrel(double field_size, uint64_t seed);

  // Commanded field position (mm) to the landed position (mm), without jitter.
  Point2 Landed(double cx, double cy) const;
  // Galvo units (0..65535, 32768 at the centre) to the commanded field position in mm.
  Point2 FromGalvo(double gx, double gy) const;
  // One mark commanded at c: the landed position plus 2 um normal jitter per axis.
  Point2 Mark(Point2 c, std::mt19937_64& rng) const;

 private:
  void AddBumps(std::mt19937_64& rng, double min_size, double max_size, double min_width,
                double max_width);

  double field_;
  HeadParams p_;
  std::vector<Bump> bumps_;
};

}  // namespace orv::sim
