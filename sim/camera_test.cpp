/*
 * Checks the simulated camera through its public calls: the mapping from surface to pixel and
 * back, the size of the lens distortion, repeatability by seed, and the grey levels of ink, paper
 * and bare table. Each test builds its own cameras, so no generator state passes between tests.
 * Grey levels are read from Render, which adds no noise, so their limits can be tight.
 */
#include "sim/camera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orv::sim {
namespace {

TEST(SimCamera, SeesTheWholeFieldWithAMarginAndMapsBothWays) {
  for (uint64_t seed : {0, 1, 7}) {
    SimCamera cam(seed);
    const CameraParams& p = cam.Params();
    EXPECT_GE(static_cast<double>(p.width) * p.height, 4.5e6);
    for (double x : {-55.0, 0.0, 55.0}) {
      for (double y : {-52.0, 0.0, 52.0}) {
        const Point2 px = cam.Project({x, y});
        EXPECT_GT(px.x, 0) << seed;
        EXPECT_LT(px.x, p.width - 1) << seed;
        EXPECT_GT(px.y, 0) << seed;
        EXPECT_LT(px.y, p.height - 1) << seed;
        // The round trip must close to 1e-6 mm; with the default lens and height a pixel covers
        // about 300 / 5200 = 0.06 mm.
        const Point2 back = cam.Unproject(px);
        EXPECT_NEAR(back.x, x, 1e-6);
        EXPECT_NEAR(back.y, y, 1e-6);
      }
    }
    // The picture is a mirror of the field's y-up frame: larger y lies higher in the picture.
    EXPECT_LT(cam.Project({0, 10}).y, cam.Project({0, -10}).y);
  }
}

TEST(SimCamera, LensDistortsAFewPerCentAtTheCorners) {
  const CameraParams p = SimCamera(1).Params();
  // Squared corner radius in focal lengths. With the default parameters it is 0.097, so d is about
  // 0.026, or 2.6 %.
  const double r2 =
      (std::pow(p.width / 2.0, 2) + std::pow(p.height / 2.0, 2)) / (p.focal_px * p.focal_px);
  const double d = std::fabs(p.k1 * r2 + p.k2 * r2 * r2);
  EXPECT_GT(d, 0.01);
  EXPECT_LT(d, 0.05);
}

TEST(SimCamera, SameSeedSamePicture) {
  Scene scene;
  scene.lines.push_back({{-2, 0}, {2, 0}});
  scene.board = BoardPlacement::ByHand({}, 3);
  // Two cameras share a seed because Capture advances the camera's generator: a second picture
  // from one camera would get different noise.
  SimCamera a(2), b(2), c(3);
  const GrayImage ia = a.Capture(scene), ib = b.Capture(scene), ic = c.Capture(scene);
  EXPECT_EQ(ia.pixels, ib.pixels);
  EXPECT_NE(ia.pixels, ic.pixels);
  // The board placed by hand lies a fraction of a millimetre and a few milliradians off.
  for (uint64_t s = 1; s <= 20; ++s) {
    const BoardPlacement p = BoardPlacement::ByHand({}, s);
    EXPECT_LE(std::hypot(p.dx, p.dy), 0.6);
    EXPECT_LE(std::fabs(p.theta), 0.005);
    const Point2 round = p.ToBoard(p.ToSurface({12.5, -7.25}));
    EXPECT_NEAR(round.x, 12.5, 1e-12);
    EXPECT_NEAR(round.y, -7.25, 1e-12);
  }
}

TEST(SimCamera, DrawsInkDarkOnPaperAndNothingWithoutPaper) {
  SimCamera cam(1);
  Scene scene;
  scene.lines.push_back({{-2, 0}, {2, 0}});
  // At roughly 17 pixels per mm the 0.05 mm line is under a pixel wide, so blur keeps it from
  // reaching the full ink level; 1 mm away is well clear of it.
  const Point2 on = cam.Project({0, 0}), off = cam.Project({0, 1});
  GrayImage img = cam.Render(scene);
  // Captures img by reference, so after the second Render it reads the new picture.
  const auto at = [&](Point2 p) {
    return img.At(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
  };
  EXPECT_LT(at(on), at(off) - 40);
  EXPECT_NEAR(at(off), cam.Params().paper_level, 2);
  scene.paper = false;
  img = cam.Render(scene);
  EXPECT_NEAR(at(on), cam.Params().table_level, 2);
}

}  // namespace
}  // namespace orv::sim
