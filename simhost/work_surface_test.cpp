#include "simhost/work_surface.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>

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

cairo_status_t ReadFrom(void* closure, unsigned char* data, unsigned int length) {
  auto* rest = static_cast<std::string*>(closure);
  if (rest->size() < length) return CAIRO_STATUS_READ_ERROR;
  std::copy(rest->begin(), rest->begin() + length, data);
  rest->erase(0, length);
  return CAIRO_STATUS_SUCCESS;
}

TEST(WorkSurfaceTest, PngHoldsThePixels) {
  WorkSurface surface;
  surface.Burn(1, {{-1.0, 0.0}, {1.0, 0.5}});
  const RgbaImage image = surface.Render(SurfaceView{-2, -1, 2, 1, 3});
  std::string rest = orv::host::EncodePng(image);
  ASSERT_EQ(rest.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  cairo_surface_t* png = cairo_image_surface_create_from_png_stream(ReadFrom, &rest);
  ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  ASSERT_EQ(cairo_image_surface_get_width(png), image.width);
  ASSERT_EQ(cairo_image_surface_get_height(png), image.height);
  const unsigned char* data = cairo_image_surface_get_data(png);
  const int stride = cairo_image_surface_get_stride(png);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const uint32_t argb = reinterpret_cast<const uint32_t*>(data + y * stride)[x];
      EXPECT_EQ((argb << 8) | (argb >> 24), image.Pixel(x, y)) << x << "," << y;
    }
  }
  cairo_surface_destroy(png);
  EXPECT_TRUE(orv::host::EncodePng(RgbaImage{}).empty());
}

// Lines are antialiased: a slanted line has pixels between the ink and the sheet.
TEST(WorkSurfaceTest, LinesAreAntialiased) {
  WorkSurface surface;
  surface.Burn(1, {{-8.0, -3.0}, {8.0, 4.0}});
  const RgbaImage image = surface.Render(SurfaceView{-10, -10, 10, 10, 4});
  int grey = 0, ink = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const uint32_t red = image.Pixel(x, y) >> 24;
      if (red < 0x40) ++ink;
      if (red > 0x60 && red < 0xd0) ++grey;
    }
  }
  EXPECT_GT(grey, 40);
  EXPECT_GT(ink, 20);
}

// The overlay draws the last run's errors magnified where they are; the scale bar sits bottom
// left. Neither is drawn unless the view asks for it.
TEST(WorkSurfaceTest, OverlayShowsTheLastRunsErrorsAndTheScaleBar) {
  WorkSurface surface;
  surface.SetLandingErrors(1, {{{-30, 30}, {-29.99, 30.0}}});  // another run's: replaced
  surface.SetLandingErrors(2, {{{20, 20}, {20.02, 20.0}}, {{-20, -20}, {-20.0, -20.01}}});
  int run = 0;
  EXPECT_EQ(surface.LastLandingErrors(&run).size(), 2u);
  EXPECT_EQ(run, 2);
  SurfaceView plain{-50, -50, 50, 50, 4};
  SurfaceView both = plain;
  both.error_overlay = true;
  both.scale_bar = true;
  const RgbaImage a = surface.Render(plain), b = surface.Render(both);
  auto changed_near = [&](double x_mm, double y_mm, int r) {
    int n = 0;
    const int cx = static_cast<int>((x_mm + 50) * 4), cy = static_cast<int>((50 - y_mm) * 4);
    for (int y = cy - r; y <= cy + r; ++y) {
      for (int x = cx - r; x <= cx + r; ++x) n += a.Pixel(x, y) != b.Pixel(x, y);
    }
    return n;
  };
  EXPECT_EQ(changed_near(-30, 30, 12), 0);  // the first run's error is gone
  // The arrow of (20, 20) points right: pixels change right of the point, not left of it.
  EXPECT_GT(changed_near(20 + 3, 20, 6), 5);
  EXPECT_EQ(changed_near(20 - 6, 20, 4), 0);
  EXPECT_GT(changed_near(-20, -20 - 3, 6), 5);  // and (-20, -20) points down
  EXPECT_GT(changed_near(-45, -47, 6), 5);      // the scale bar
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) ASSERT_EQ(a.Pixel(x, y), kWhite);
  }
  surface.Clear();
  EXPECT_TRUE(surface.LastLandingErrors().empty());
}

// The errors of a run stopped after two marks far apart: arrows of about an eighth of the view
// at most, not of the distance between them. In the board's frame, errors that are all one
// offset and turn leave no arrow, and the legend still shows.
TEST(WorkSurfaceTest, OverlayArrowsStayShortAndTheBoardsFrameTakesOffThePlacement) {
  WorkSurface surface;
  SurfaceView plain{-50, -50, 50, 50, 4};
  SurfaceView galvo = plain;
  galvo.error_overlay = true;
  const RgbaImage blank = surface.Render(plain);
  auto changed_near = [&](const RgbaImage& b, double x_mm, double y_mm, int r) {
    int n = 0;
    const int cx = static_cast<int>((x_mm + 50) * 4), cy = static_cast<int>((50 - y_mm) * 4);
    for (int y = cy - r; y <= cy + r; ++y) {
      for (int x = cx - r; x <= cx + r; ++x) n += blank.Pixel(x, y) != b.Pixel(x, y);
    }
    return n;
  };
  surface.SetLandingErrors(1, {{{-40, -40}, {-39.98, -40.0}}, {{40, 40}, {40.02, 40.0}}});
  const RgbaImage stopped = surface.Render(galvo);
  EXPECT_GT(changed_near(stopped, -40 + 4, -40, 4), 5);  // the arrow is there
  EXPECT_EQ(changed_near(stopped, -40 + 20, -40, 4), 0);  // and ends well before 20 mm

  // Nine marks 0.3 mm off and 2 mrad turned, as a board laid askew leaves them.
  std::vector<orv::host::LandingError> placed;
  const double turn = 2e-3;
  for (double x : {-30.0, 0.0, 30.0}) {
    for (double y : {-30.0, 0.0, 30.0}) {
      placed.push_back({{x, y},
                        {std::cos(turn) * x - std::sin(turn) * y + 0.3,
                         std::sin(turn) * x + std::cos(turn) * y - 0.2}});
    }
  }
  surface.SetLandingErrors(2, placed);
  SurfaceView board = galvo;
  board.board_frame = true;
  const RgbaImage against = surface.Render(galvo), in_board = surface.Render(board);
  EXPECT_GT(changed_near(against, 0 + 3, 0 - 2, 6), 5);  // (0, 0)'s arrow: the offset
  EXPECT_EQ(changed_near(in_board, 0 + 3, 0 - 2, 6), 0);
  int legend = 0;  // the legend's box is drawn in both
  for (int y = 0; y < in_board.height; ++y) {
    for (int x = 0; x < in_board.width; ++x) legend += in_board.Pixel(x, y) != blank.Pixel(x, y);
  }
  EXPECT_GT(legend, 200);
}

// A mark's lines (a cross and the rings around it) give one error at its centre, the mean of its
// vertices'; a figure wider than a mark (a square over the field) keeps one per vertex.
TEST(WorkSurfaceTest, OneLandingErrorPerMark) {
  using orv::host::LandedLine;
  auto shifted = [](std::vector<PointMm> nominal, double dx) {
    LandedLine line{nominal, {}};
    for (const PointMm& q : nominal) line.landed.push_back({q.x + dx, q.y});
    return line;
  };
  std::vector<PointMm> ring;
  for (int k = 0; k < 36; ++k) ring.push_back({10 + 4 * std::cos(k * 0.1745), 5 + 4 * std::sin(k * 0.1745)});
  const std::vector<LandedLine> lines = {
      shifted({{8, 5}, {12, 5}}, 0.01),  shifted({{10, 3}, {10, 7}}, 0.03),  // cross at (10, 5)
      shifted(ring, 0.02),                                                  // and its ring
      shifted({{-20, -20}, {-18, -20}}, 0.05),                              // another mark
      shifted({{-45, -45}, {45, -45}, {45, 45}}, 0.1),                      // a large figure
  };
  const std::vector<orv::host::LandingError> errors = orv::host::MarkLandingErrors(lines);
  ASSERT_EQ(errors.size(), 2u + 3u);
  EXPECT_NEAR(errors[0].nominal.x, 10, 1e-5);
  EXPECT_NEAR(errors[0].nominal.y, 5, 1e-5);
  EXPECT_NEAR(errors[0].landed.x - errors[0].nominal.x, (2 * 0.01 + 2 * 0.03 + 36 * 0.02) / 40, 1e-9);
  EXPECT_NEAR(errors[1].nominal.x, -19, 1e-9);
  EXPECT_NEAR(errors[4].nominal.y, 45, 1e-9);
}

// The legend keeps inside the field, off its outline, and goes where no mark lies: with marks in
// the bottom right corner it moves away from them.
TEST(WorkSurfaceTest, LegendAvoidsTheMarksAndTheOutline) {
  WorkSurface surface;
  SurfaceView view{-52, -52, 52, 52, 4};
  view.error_overlay = true;
  view.field_mm = 100;
  std::vector<orv::host::LandingError> errors;
  for (int i = 0; i < 9; ++i) errors.push_back({{-20.0 + 20 * (i % 3), 20.0 - 20 * (i / 3)}, {0, 0}});
  for (auto& e : errors) e.landed = {e.nominal.x + 0.01, e.nominal.y};
  surface.SetLandingErrors(1, errors);
  for (double x = 20; x <= 48; x += 0.5) surface.Burn(1, {{x, -48}, {x, -40}});  // bottom right
  const RgbaImage plain = [&] {
    SurfaceView v = view;
    v.error_overlay = false;
    return surface.Render(v);
  }();
  const RgbaImage with = surface.Render(view);
  int changed_in_marks = 0, changed_outside_field = 0;
  for (int y = 0; y < with.height; ++y) {
    for (int x = 0; x < with.width; ++x) {
      if (with.Pixel(x, y) == plain.Pixel(x, y)) continue;
      const double xm = x / 4.0 - 52, ym = 52 - y / 4.0;
      changed_in_marks += xm >= 21 && xm <= 47 && ym >= -47 && ym <= -41;
      changed_outside_field += std::fabs(xm) > 50.5 || std::fabs(ym) > 50.5;
    }
  }
  EXPECT_EQ(changed_in_marks, 0);
  EXPECT_EQ(changed_outside_field, 0);
}

// The scale bar goes where it touches no mark and no part of the legend: on a 5 x 5 grid of
// crosses whose bottom left one lies where the bar stands by default, with and without the
// overlay, every pixel the bar changes is off the crosses and clear of what the overlay drew.
TEST(WorkSurfaceTest, ScaleBarKeepsOffTheMarksAndTheLegend) {
  WorkSurface surface;
  std::vector<orv::host::LandingError> errors;
  for (int i = 0; i < 25; ++i) {
    const double x = -40.0 + 20 * (i % 5), y = 40.0 - 20 * (i / 5);
    surface.Burn(1, {{x - 1.5, y}, {x + 1.5, y}});
    surface.Burn(1, {{x, y - 1.5}, {x, y + 1.5}});
    errors.push_back({{x, y}, {x + 0.01 * (i % 3), y - 0.01}});
  }
  surface.SetLandingErrors(1, errors);
  auto on_a_cross = [](double xm, double ym) {
    const double cx = std::round(xm / 20) * 20, cy = std::round(ym / 20) * 20;
    const bool grid = std::fabs(cx) <= 40 && std::fabs(cy) <= 40;
    return grid && ((std::fabs(xm - cx) <= 2.25 && std::fabs(ym - cy) <= 0.75) ||
                    (std::fabs(ym - cy) <= 2.25 && std::fabs(xm - cx) <= 0.75));
  };
  for (const bool overlay : {false, true}) {
    SurfaceView view{-50, -50, 50, 50, 4};
    view.field_mm = 100;
    view.error_overlay = overlay;
    const RgbaImage plain = [&] {
      SurfaceView v = view;
      v.error_overlay = false;
      return surface.Render(v);
    }();
    const RgbaImage under = surface.Render(view);
    view.scale_bar = true;
    const RgbaImage with = surface.Render(view);
    int bar = 0, on_marks = 0, near_overlay = 0;
    for (int y = 0; y < with.height; ++y) {
      for (int x = 0; x < with.width; ++x) {
        if (with.Pixel(x, y) == under.Pixel(x, y)) continue;
        ++bar;
        on_marks += on_a_cross(x / 4.0 - 50, 50 - y / 4.0);
        for (int dy = -3; dy <= 3; ++dy) {
          for (int dx = -3; dx <= 3; ++dx) {
            const int u = std::clamp(x + dx, 0, with.width - 1), v = std::clamp(y + dy, 0, with.height - 1);
            near_overlay += under.Pixel(u, v) != plain.Pixel(u, v);
          }
        }
      }
    }
    EXPECT_GT(bar, 100) << overlay;  // the bar is drawn
    EXPECT_EQ(on_marks, 0) << overlay;
    EXPECT_EQ(near_overlay, 0) << overlay;
  }
}

}  // namespace
