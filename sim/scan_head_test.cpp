#include "sim/scan_head.h"

#include <gtest/gtest.h>

#include <cmath>

#include "sim/beam_path.h"
#include "sim/measuring.h"

namespace orv::sim {
namespace {

// Distance in mm between the commanded and the landed position, without jitter.
double Error(const ScanHead& head, double x, double y) {
  const Point2 p = head.Landed(x, y);
  return std::hypot(p.x - x, p.y - y);
}

TEST(ScanHeadTest, NominalHeadIsAboutOneMillimetreOffAtTheCorners) {
  const ScanHead head(100.0);
  // At the centre only offset and ripple act; the ripple's 0.008 mm per axis fits within the
  // tolerance.
  EXPECT_NEAR(Error(head, 0, 0), std::hypot(0.06, 0.04), 0.02);
  for (double sx : {-50.0, 50.0}) {
    for (double sy : {-50.0, 50.0}) {
      const double e = Error(head, sx, sy);
      EXPECT_GT(e, 0.5) << sx << "," << sy;
      EXPECT_LT(e, 1.6) << sx << "," << sy;
    }
  }
}

TEST(ScanHeadTest, SeedsZeroAndOneAreNominalOthersVary) {
  const ScanHead nominal(100.0), one(100.0, 1), other(100.0, 7), again(100.0, 7);
  const Point2 a = nominal.Landed(31, -17), b = one.Landed(31, -17);
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
  const Point2 c = other.Landed(31, -17), d = again.Landed(31, -17);
  EXPECT_NE(a.x, c.x);
  EXPECT_EQ(c.x, d.x);
  EXPECT_EQ(c.y, d.y);
  // The extra 1e-12 allows for rounding when a draw lies close to the 30 % limit.
  EXPECT_NEAR(other.Params().b / nominal.Params().b, 1.0, 0.3 + 1e-12);
  EXPECT_NEAR(other.Params().ripple / nominal.Params().ripple, 1.0, 0.3 + 1e-12);
}

// Bumps move marks locally by their size at their centre, hardly at all far from them, and the
// same seed gives the same bumps.
TEST(ScanHeadTest, BumpsAreLocalSizedAndReproducible) {
  const ScanHead plain(100.0), bumped = plain.WithBumps(4), again = plain.WithBumps(4);
  ASSERT_GE(bumped.Bumps().size(), 3u);
  ASSERT_LE(bumped.Bumps().size(), 5u);
  EXPECT_TRUE(plain.Bumps().empty());
  for (const Bump& b : bumped.Bumps()) {
    EXPECT_LE(std::abs(b.cx), 40.0);
    EXPECT_LE(std::abs(b.cy), 40.0);
    EXPECT_GE(std::hypot(b.ax, b.ay), 0.050);
    EXPECT_LE(std::hypot(b.ax, b.ay), 0.150);
    EXPECT_GE(b.width, 5.0);
    EXPECT_LE(b.width, 15.0);
  }
  const Bump& b = bumped.Bumps()[0];
  // The bump is weighed where the mark lands, not where it was commanded. A landing 1 mm from the
  // centre of a 5 mm wide bump still gets exp(-1/50) = 0.98 of its size.
  const Point2 p = plain.Landed(b.cx, b.cy), q = bumped.Landed(b.cx, b.cy);
  // Near the centre the bump's full size, plus what the others add there.
  EXPECT_GE(std::hypot(q.x - p.x, q.y - p.y), 0.5 * std::hypot(b.ax, b.ay));
  EXPECT_EQ(again.Landed(b.cx, b.cy).x, q.x);
  // Far outside the field no bump reaches.
  const Point2 far_p = plain.Landed(300, 300), far_q = bumped.Landed(300, 300);
  // Ten widths from its centre a bump's weight is already exp(-50), about 2e-22.
  EXPECT_NEAR(far_q.x, far_p.x, 1e-9);
  EXPECT_NEAR(far_q.y, far_p.y, 1e-9);
}

TEST(ScanHeadTest, GalvoUnitsAndNoisyReadingsAreReproducible) {
  const ScanHead head(100.0);
  EXPECT_DOUBLE_EQ(head.FromGalvo(32768, 32768).x, 0.0);
  // Beyond the galvo's range on purpose: a full span of 65535 above the centre gives exactly the
  // field size.
  EXPECT_DOUBLE_EQ(head.FromGalvo(65535 + 32768, 32768).x, 100.0);
  // Jitter and reading noise come from separate generators, so both pairs must start from equal
  // seeds for the readings to match.
  std::mt19937_64 r1(5), r2(5);
  MeasuringDevice m1(9), m2(9);
  double sum2 = 0;
  for (int i = 0; i < 2000; ++i) {
    const Point2 a = m1.Read(head.Mark({1, 2}, r1));
    const Point2 b = m2.Read(head.Mark({1, 2}, r2));
    ASSERT_EQ(a.x, b.x);
    ASSERT_EQ(a.y, b.y);
    EXPECT_DOUBLE_EQ(std::round(a.x * 1000) / 1000, a.x);
    const Point2 l = head.Landed(1, 2);
    // Measured from the landing point without jitter, so the sum holds both jitter and reading
    // noise.
    sum2 += (a.x - l.x) * (a.x - l.x);
  }
  // 5 um reading noise and 2 um jitter: about 5.4 um per axis.
  EXPECT_NEAR(std::sqrt(sum2 / 2000), 0.0054, 0.0006);
  CameraDevice cam(3);
  const Point2 c = cam.Read({1, 1});
  // The limit is more than six times the camera's 0.003 mm sigma.
  EXPECT_NEAR(c.x, 1.0, 0.02);
}

// The beam moves straight in galvo units, in equal steps of at most 0.25 mm of command, and
// passes every vertex exactly.
TEST(BeamPoints, StraightInGalvoUnitsInQuarterMillimetreSteps) {
  const auto same = [](Point2 p) { return p; };
  const std::vector<Point2> path = BeamPoints({{0, 0}, {1, 0}, {1, 0.1}}, same);
  const std::vector<Point2> want = {{0, 0}, {0.25, 0}, {0.5, 0}, {0.75, 0}, {1, 0}, {1, 0.1}};
  ASSERT_EQ(path.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_DOUBLE_EQ(path[i].x, want[i].x) << i;
    EXPECT_DOUBLE_EQ(path[i].y, want[i].y) << i;
  }
  // The steps follow the commanded length, the points the straight line in galvo units.
  const auto bent = [](Point2 g) { return Point2{2 * g.x, g.x * g.x}; };
  const std::vector<Point2> curved = BeamPoints({{0, 0}, {1, 0}}, bent);
  ASSERT_EQ(curved.size(), 1u + 9u);  // 2.24 mm of command: 9 steps
  EXPECT_DOUBLE_EQ(curved[3].y, (3.0 / 9) * (3.0 / 9));
  EXPECT_TRUE(BeamPoints({}, same).empty());
  EXPECT_EQ(BeamPoints({{5, 5}}, same).size(), 1u);
}

}  // namespace
}  // namespace orv::sim
