// The vision library's picture effects on a plain grey picture: the light's vignetting takes
// 30 % at the corners, the sheet's effects are the same for the same seed and in the live
// view's size, and nothing changes without them.
#include "vision/sim/picture_effects.h"

#include <gtest/gtest.h>

#include "sim/realism.h"

namespace orv::vision {
namespace {

orv::sim::GrayImage Plain(int width, int height, uint8_t level) {
  orv::sim::GrayImage img;
  img.width = width;
  img.height = height;
  img.pixels.assign(static_cast<size_t>(width) * height, level);
  return img;
}

double MeanAt(const orv::sim::GrayImage& img, int x0, int y0, int size) {
  double s = 0;
  for (int y = y0; y < y0 + size; ++y)
    for (int x = x0; x < x0 + size; ++x) s += img.At(x, y);
  return s / (size * size);
}

TEST(PictureEffects, LightTakesThirtyPerCentAtTheCorners) {
  const int w = 640, h = 480;
  orv::sim::GrayImage img = Plain(w, h, 200);
  PictureEffects(orv::sim::kEffectLight, 3, w, h).Apply(&img);
  const double centre = MeanAt(img, w / 2 - 2, h / 2 - 2, 4);
  // The gradient tilts the four corners alike up and down: their mean is the vignetting's.
  const double corners = (MeanAt(img, 0, 0, 4) + MeanAt(img, w - 4, 0, 4) +
                          MeanAt(img, 0, h - 4, 4) + MeanAt(img, w - 4, h - 4, 4)) /
                         4;
  EXPECT_NEAR(corners / centre, 0.7, 0.02);
  EXPECT_NE(MeanAt(img, 0, 0, 4), MeanAt(img, w - 4, h - 4, 4));  // and a gradient
}

TEST(PictureEffects, SameSeedSameSheetAtAnySizeAndNothingWithout) {
  const unsigned sheet = orv::sim::kEffectTexture | orv::sim::kEffectDust;
  orv::sim::GrayImage a = Plain(2592, 1944, 200), b = a, c = a;
  PictureEffects(sheet, 5, 2592, 1944).Apply(&a);
  PictureEffects(sheet, 5, 2592, 1944).Apply(&b);
  PictureEffects(sheet, 6, 2592, 1944).Apply(&c);
  EXPECT_EQ(a.pixels, b.pixels);
  EXPECT_NE(a.pixels, c.pixels);
  // The live view at a fifth of the size: its smudge where the full picture has it.
  orv::sim::GrayImage small = Plain(518, 388, 200);
  PictureEffects(sheet, 5, 518, 388).Apply(&small);
  double worst_full = 255, worst_small = 255;
  int fx = 0, fy = 0, sx = 0, sy = 0;
  for (int y = 0; y + 40 <= 1944; y += 20)
    for (int x = 0; x + 40 <= 2592; x += 20)
      if (const double m = MeanAt(a, x, y, 40); m < worst_full) {
        worst_full = m;
        fx = x;
        fy = y;
      }
  for (int y = 0; y + 8 <= 388; y += 4)
    for (int x = 0; x + 8 <= 518; x += 4)
      if (const double m = MeanAt(small, x, y, 8); m < worst_small) {
        worst_small = m;
        sx = x;
        sy = y;
      }
  EXPECT_NEAR(sx * 5, fx, 60);
  EXPECT_NEAR(sy * 5, fy, 60);

  orv::sim::GrayImage d = Plain(64, 48, 200);
  const PictureEffects none(0, 5, 64, 48);
  EXPECT_FALSE(none.Any());
  none.Apply(&d);
  none.Compress(&d);
  EXPECT_EQ(d.pixels, Plain(64, 48, 200).pixels);
}

TEST(PictureEffects, JpegKeepsThePictureCloseButNotExact) {
  orv::sim::GrayImage img = Plain(64, 64, 200);
  for (int y = 0; y < 64; ++y)
    for (int x = 20; x < 24; ++x) img.pixels[y * 64 + x] = 60;
  const orv::sim::GrayImage before = img;
  PictureEffects(orv::sim::kEffectJpeg, 1, 64, 64).Compress(&img);
  EXPECT_NE(img.pixels, before.pixels);
  for (size_t i = 0; i < img.pixels.size(); ++i) EXPECT_NEAR(img.pixels[i], before.pixels[i], 40);
}

}  // namespace
}  // namespace orv::vision
