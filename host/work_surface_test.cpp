#include "host/work_surface.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

using orv::host::PointMm;
using orv::host::RgbaImage;
using orv::host::SurfaceView;
using orv::host::WorkSurface;

constexpr uint32_t kWhite = 0xffffffff;

TEST(WorkSurfaceTest, RendersAnyWindowAtAnyScale) {
  WorkSurface surface;
  surface.Burn(1, {{-10.0, 5.0}, {10.0, 5.0}});  // horizontal line at y = 5
  surface.Burn(2, {{0.0, -20.0}});               // a dot

  // Window [-20, 20] x [-25, 25] at 2 px/mm: 80 x 100 pixels, y = 5 mm is row 40.
  SurfaceView view{-20.0, -25.0, 20.0, 25.0, 2.0};
  RgbaImage image = surface.Render(view);
  ASSERT_EQ(image.width, 80);
  ASSERT_EQ(image.height, 100);
  EXPECT_NE(image.Pixel(40, 40), kWhite);  // x = 0 on the line
  EXPECT_NE(image.Pixel(20, 40), kWhite);  // x = -10, its start
  EXPECT_EQ(image.Pixel(10, 40), kWhite);  // x = -15, beyond it
  EXPECT_EQ(image.Pixel(40, 30), kWhite);
  EXPECT_NE(image.Pixel(40, 90), kWhite);  // the dot at y = -20

  // A window of the upper right quarter at 10 px/mm: the line's right end at (10, 5) is
  // pixel (100, 150); the dot is outside.
  image = surface.Render(SurfaceView{0.0, -10.0, 20.0, 20.0, 10.0});
  ASSERT_EQ(image.width, 200);
  EXPECT_NE(image.Pixel(99, 150), kWhite);
  EXPECT_EQ(image.Pixel(120, 150), kWhite);

  // Views that make no image.
  for (SurfaceView bad : {SurfaceView{1, 0, 0, 1, 1}, SurfaceView{0, 0, 1, 1, 0},
                          SurfaceView{0, 0, 1000, 1000, 100}}) {
    EXPECT_EQ(surface.Render(bad).width, 0);
  }
}

TEST(WorkSurfaceTest, SvgKeepsRunsAndFieldOrientation) {
  WorkSurface surface;
  surface.Burn(3, {{1.5, 2.0}, {4.0, -6.25}});
  const std::string svg = surface.ToSvg(SurfaceView{-50, -50, 50, 50, 1});
  EXPECT_NE(svg.find("viewBox=\"-50.0000 -50.0000 100.0000 100.0000\""), std::string::npos);
  EXPECT_NE(svg.find("<polyline data-run=\"3\" points=\"1.5000,-2.0000 4.0000,6.2500\"/>"),
            std::string::npos)
      << svg;
}

TEST(WorkSurfaceTest, NewSheetClearsAndVersionMoves) {
  WorkSurface surface;
  const uint64_t v0 = surface.Version();
  surface.Burn(1, {{0, 0}, {1, 1}});
  surface.Burn(2, {{0, 0}, {2, 2}});
  EXPECT_EQ(surface.LinesOfRun(2).size(), 1u);
  surface.Burn(2, {});  // nothing to burn
  EXPECT_EQ(surface.LineCount(), 2u);
  surface.Clear();
  EXPECT_EQ(surface.LineCount(), 0u);
  EXPECT_EQ(surface.Version(), v0 + 3);
}

uint32_t BigEndian(const std::string& s, size_t at) {
  return (uint32_t{static_cast<uint8_t>(s[at])} << 24) |
         (uint32_t{static_cast<uint8_t>(s[at + 1])} << 16) |
         (uint32_t{static_cast<uint8_t>(s[at + 2])} << 8) | static_cast<uint8_t>(s[at + 3]);
}

TEST(WorkSurfaceTest, PngHoldsThePixels) {
  WorkSurface surface;
  surface.Burn(1, {{-1.0, 0.0}, {1.0, 0.0}});
  const RgbaImage image = surface.Render(SurfaceView{-2, -1, 2, 1, 3});
  const std::string png = orv::host::EncodePng(image);
  ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(BigEndian(png, 16), 12u);
  EXPECT_EQ(BigEndian(png, 20), 6u);
  // IHDR is 13 bytes plus length, type and CRC: IDAT starts at 33.
  ASSERT_EQ(png.substr(37, 4), "IDAT");
  const uint32_t length = BigEndian(png, 33);
  std::string raw((image.width * 4 + 1) * image.height, '\0');
  uLongf raw_size = raw.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &raw_size,
                       reinterpret_cast<const Bytef*>(png.data() + 41), length),
            Z_OK);
  ASSERT_EQ(raw_size, raw.size());
  for (int y = 0; y < image.height; ++y) {
    const size_t row = y * (image.width * 4 + 1);
    EXPECT_EQ(raw[row], '\0');
    EXPECT_EQ(raw.compare(row + 1, image.width * 4,
                          reinterpret_cast<const char*>(image.pixels.data() + y * image.width * 4),
                          image.width * 4),
              0);
  }
  EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND");
}

}  // namespace
