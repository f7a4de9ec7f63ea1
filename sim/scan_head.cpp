/*
 * Computes landed positions from a set of distortion parameters and a list of Gaussian bumps, both
 * filled in while a head is being built. The constructor and the factories differ in which
 * parameters they draw, zero or leave nominal; Landed then runs the same chain of steps for all of
 * them, and Mark adds noise to its result. A seeded head depends on the exact sequence of random
 * draws, so reordering, adding or removing one changes the heads that existing seeds give.
 */
#include "sim/scan_head.h"

#include <cmath>

namespace orv::sim {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kJitter = 0.002;  // mm, one sigma per axis

// An affine part drawn from rng: scales within 1 +- scale, skew within +-skew, rotation within
// +-rot, offsets within +-50 um.
void DrawAffine(std::mt19937_64& rng, double scale, double skew, double rot, HeadParams* p) {
  // One draw per statement fixes the order: scales, skew, rotation, offsets.
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  p->sx = 1.0 + scale * unit(rng);
  p->sy = 1.0 + scale * unit(rng);
  p->q = skew * unit(rng);
  p->rot = rot * unit(rng);
  p->ox = 0.05 * unit(rng);
  p->oy = 0.05 * unit(rng);
}

}  // namespace

ScanHead::ScanHead(double field_size, uint64_t seed) : field_(field_size) {
  // Seeds 0 and 1 are the nominal head: 1 is what the tools call their default seed.
  if (seed == kNominalSeed || seed == kDefaultToolSeed) return;
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> vary(0.7, 1.3);
  // k3 is left out because it is 0 by default and scaling would keep it 0. Multiplying preserves
  // the signs: k1 = -0.006 ends between -0.0078 and -0.0042.
  double* fields[] = {&p_.b,  &p_.k1, &p_.k2,     &p_.t,    &p_.q,       &p_.rot,
                      &p_.ox, &p_.oy, &p_.ripple, &p_.wave, &p_.distance};
  for (double* f : fields) *f *= vary(rng);
  // Scales vary around 1 by up to 30 % of their deviation from 1, not of their whole value.
  p_.sx = 1.0 + (1.004 - 1.0) * vary(rng);
  p_.sy = 1.0 + (0.997 - 1.0) * vary(rng);
}

Point2 ScanHead::Landed(double cx, double cy) const {
  const double W = field_;
  const double R = W / 2.0;
  // For the nominal head and a 100 mm field F is 160 mm, so a command at (50, 50) has cy / F =
  // 0.3125 and the bow moves x to about 50.89.
  const double F = p_.distance * W;
  // 1. Bow of the two-mirror geometry.
  double x = cx * (1.0 + p_.b * (1.0 / std::cos(cy / F) - 1.0));
  double y = cy;
  // 2. Lens residual.
  const double r2 = (x * x + y * y) / (R * R);
  // r2 is 1 at half the field size, where the nominal factor is 1 - 0.006 + 0.0015 = 0.9955: 50 mm
  // shrinks to 49.775.
  const double lens = 1.0 + p_.k1 * r2 + p_.k2 * r2 * r2 + p_.k3 * r2 * r2 * r2;
  x *= lens;
  y *= lens;
  // 3. Keystone, skew and scale.
  const double x3 = p_.sx * x * (1.0 + p_.t * y / R) + p_.q * y;
  const double y3 = p_.sy * y;
  // 4. Rotation, then offset.
  const double c = std::cos(p_.rot), s = std::sin(p_.rot);
  x = c * x3 - s * y3 + p_.ox;
  y = s * x3 + c * y3 + p_.oy;
  // 5. Ripple from lens imperfections.
  const double L = p_.wave * W;
  const double a30 = 30.0 * kPi / 180.0, a120 = 120.0 * kPi / 180.0;
  // Both shifts are computed before either is added, so that dy sees the same x as dx.
  const double dx =
      p_.ripple * std::sin(2 * kPi * (x * std::cos(a30) + y * std::sin(a30)) / L + 0.7);
  const double dy =
      p_.ripple * std::sin(2 * kPi * (x * std::cos(a120) + y * std::sin(a120)) / L + 2.1);
  x += dx;
  y += dy;
  // 6. Local bumps.
  double bx = 0.0, by = 0.0;
  for (const Bump& b : bumps_) {
    // Distances are taken from the position after the ripple, and the shifts are summed apart, so
    // one bump does not move the point for the next.
    const double d2 = (x - b.cx) * (x - b.cx) + (y - b.cy) * (y - b.cy);
    const double g = std::exp(-d2 / (2.0 * b.width * b.width));
    bx += b.ax * g;
    by += b.ay * g;
  }
  return {x + bx, y + by};
}

ScanHead ScanHead::WithBumps(uint64_t bump_seed) const {
  ScanHead h = *this;
  std::mt19937_64 rng(bump_seed);
  // Appends to the copied list, so bumps this head already has are kept.
  h.AddBumps(rng, 0.050, 0.150, 0.05 * field_, 0.15 * field_);
  return h;
}

ScanHead ScanHead::Broad(double field_size, uint64_t seed) {
  ScanHead h(field_size);
  std::mt19937_64 rng(seed);
  HeadParams& p = h.p_;
  p.b = p.k1 = p.k2 = p.t = p.ripple = 0.0;
  DrawAffine(rng, 0.002, 0.001, 0.001, &p);
  h.AddBumps(rng, 0.030, 0.080, 0.15 * field_size, 0.30 * field_size);
  return h;
}

ScanHead ScanHead::TwoMirror(double field_size, uint64_t seed) {
  // The added 1000 keeps small seeds off 0 and 1, which would give the nominal parameters.
  ScanHead h(field_size, seed + 1000);
  h.p_.ripple = 0.0;
  return h;
}

ScanHead ScanHead::Barrel(double field_size, uint64_t seed) {
  ScanHead h(field_size);
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  HeadParams& p = h.p_;
  p.b = p.t = p.ripple = 0.0;
  p.k1 = -0.02 * (1.0 + 0.3 * unit(rng));
  p.k2 = 0.006 * (1.0 + 0.3 * unit(rng));
  p.k3 = -0.003 * (1.0 + 0.3 * unit(rng));
  DrawAffine(rng, 0.004, 0.001, 0.002, &p);
  return h;
}

void ScanHead::AddBumps(std::mt19937_64& rng, double min_size, double max_size, double min_width,
                        double max_width) {
  std::uniform_int_distribution<int> count(3, 5);
  std::uniform_real_distribution<double> place(-0.4 * field_, 0.4 * field_);
  std::uniform_real_distribution<double> size(min_size, max_size);
  std::uniform_real_distribution<double> angle(0.0, 2.0 * kPi);
  std::uniform_real_distribution<double> width(min_width, max_width);
  const int n = count(rng);
  for (int i = 0; i < n; ++i) {
    Bump b;
    b.cx = place(rng);
    b.cy = place(rng);
    const double a = size(rng), dir = angle(rng);
    b.ax = a * std::cos(dir);
    b.ay = a * std::sin(dir);
    b.width = width(rng);
    bumps_.push_back(b);
  }
}

Point2 ScanHead::FromGalvo(double gx, double gy) const {
  // The centre 32768 lies half a unit above the middle of the range: on 100 mm, 0 gives about
  // -50.0008 and 65535 about 49.9992. Values outside the range are not clamped.
  return {(gx - 32768.0) * field_ / 65535.0, (gy - 32768.0) * field_ / 65535.0};
}

Point2 ScanHead::Mark(Point2 c, std::mt19937_64& rng) const {
  // A fresh distribution per call carries no cached value over, so equal generator states give
  // equal marks.
  std::normal_distribution<double> jitter(0.0, kJitter);
  Point2 p = Landed(c.x, c.y);
  p.x += jitter(rng);
  p.y += jitter(rng);
  return p;
}

}  // namespace orv::sim
