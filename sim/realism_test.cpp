#include "sim/realism.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "sim/camera.h"

namespace orv::sim {
namespace {

TEST(Realism, ReadsTheSettingAndNamesWhatIsWrong) {
  struct Case {
    const char* text;
    bool ok;
    unsigned effects;
  };
  const Case cases[] = {
      {"", true, 0},
      {"0", true, 0},
      {"1", true, kAllEffects},
      {"all", true, kAllEffects},
      {"width", true, kEffectWidth},
      {"rim,jpeg,board", true, kEffectRim | kEffectJpeg | kEffectBoard},
      {"all,metal", true, kAllEffects | kEffectMetal},
      {"Width", false, 0},
      {"width,,rim", false, 0},
      {"1,width", false, 0},
      {"2", false, 0},
      {"width ", false, 0},
  };
  for (const Case& c : cases) {
    unsigned effects = 12345;
    std::string error;
    EXPECT_EQ(ParseRealism(c.text, &effects, &error), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(effects, c.effects) << c.text;
      unsigned back = 0;
      EXPECT_TRUE(ParseRealism(RealismText(effects), &back, &error));
      EXPECT_EQ(back, effects) << c.text;
    } else {
      EXPECT_NE(error.find("is no effect"), std::string::npos) << error;
    }
  }
}

// A 20 mm line across the picture's centre: the ink of each column across it, and where its
// centre lies, in pixels.
struct LineColumns {
  std::vector<double> mass, centre;
};

LineColumns Columns(unsigned effects) {
  SimCamera cam(1, effects);
  Scene scene;
  InkLine line;
  for (double x = -10; x <= 10.001; x += 0.25) line.push_back({x, 0.0});
  scene.lines.push_back(line);
  const GrayImage img = cam.Render(scene);
  const Point2 a = cam.Project({-9, 0}), b = cam.Project({9, 0});
  LineColumns out;
  for (int x = static_cast<int>(a.x); x <= static_cast<int>(b.x); ++x) {
    const double t = (x - a.x) / (b.x - a.x), yc = a.y + t * (b.y - a.y);
    double m = 0, m1 = 0;
    for (int y = static_cast<int>(yc) - 6; y <= static_cast<int>(yc) + 6; ++y) {
      const double d = cam.Params().paper_level - img.At(x, y);
      m += d;
      m1 += d * (y - yc);
    }
    out.mass.push_back(m);
    out.centre.push_back(m > 0 ? m1 / m : 0);
  }
  return out;
}

double Mean(const std::vector<double>& v) {
  double s = 0;
  for (double x : v) s += x;
  return s / v.size();
}

TEST(Realism, EachMarkEffectChangesTheLineAsNamedAndKeepsItsCentre) {
  const LineColumns ideal = Columns(0);
  const double ideal_mass = Mean(ideal.mass);
  struct Case {
    unsigned effect;
    double min_mass, max_mass;  // the mean ink against the ideal line's
    double min_spread;          // (max - min) / mean of the columns' ink
    bool gap;                   // a column with less than a third of the ink
  };
  const Case cases[] = {
      {kEffectWidth, 0.9, 1.1, 0.25, false},
      {kEffectEdges, 0.95, 1.05, 0.0, false},
      {kEffectRim, 0.65, 0.85, 0.0, false},
      {kEffectGaps, 0.8, 1.0, 0.5, true},
  };
  for (const Case& c : cases) {
    const LineColumns got = Columns(c.effect);
    const double mass = Mean(got.mass);
    EXPECT_GE(mass / ideal_mass, c.min_mass) << c.effect;
    EXPECT_LE(mass / ideal_mass, c.max_mass) << c.effect;
    const auto [lo, hi] = std::minmax_element(got.mass.begin(), got.mass.end());
    EXPECT_GE((*hi - *lo) / mass, c.min_spread) << c.effect;
    EXPECT_EQ(*lo < mass / 3, c.gap) << c.effect;
    // The line stays where it was burnt: its centre over the length within a hundredth of a
    // pixel of the ideal line's.
    double shift = 0;
    int n = 0;
    for (size_t k = 0; k < got.centre.size(); ++k) {
      if (got.mass[k] > mass / 3) {
        shift += got.centre[k] - ideal.centre[k];
        ++n;
      }
    }
    EXPECT_LT(std::fabs(shift / n), 0.01) << c.effect;
  }
}

TEST(Realism, DefocusGrowsTowardsTheEdgesAndTheBoardIsMatte) {
  const CameraParams sharp = SimCamera(1).Params();
  const CameraParams soft = SimCamera(1, kEffectDefocus | kEffectBoard).Params();
  EXPECT_EQ(sharp.defocus_px, 0.0);
  EXPECT_GT(soft.defocus_px, 1.0);
  EXPECT_GT(soft.board_black, sharp.board_black + 20);
  // A line near the corner is blurred wider than at the centre; at the centre, alike.
  Scene scene;
  scene.lines.push_back({{50, -50}, {50, -45}});
  scene.lines.push_back({{0, 0}, {0, 5}});
  auto darkest = [&](const SimCamera& cam, Point2 at) {
    const GrayImage img = cam.Render(scene);
    const Point2 p = cam.Project(at);
    int v = 255;
    for (int dx = -4; dx <= 4; ++dx)
      v = std::min<int>(v, img.At(static_cast<int>(p.x) + dx, static_cast<int>(p.y)));
    return v;
  };
  const SimCamera a(1), b(1, kEffectDefocus);
  EXPECT_GT(darkest(b, {50, -47}), darkest(a, {50, -47}) + 10);
  EXPECT_NEAR(darkest(b, {0, 2}), darkest(a, {0, 2}), 2);
}

}  // namespace
}  // namespace orv::sim
