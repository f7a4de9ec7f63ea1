/*
 * Compares the figures with literal vertices and polyline counts. Line picks a polyline by its
 * index and ExpectPoints compares its vertices in order, so a change in the drawing order fails
 * here as much as a wrong coordinate. The sizes are chosen so that most expected values can be
 * checked by mental arithmetic, and both sides of the size caps are covered.
 */
#include "dialogs/common/figures.h"

#include <gtest/gtest.h>

namespace {

using orvcali::CorrectionPoints;
using orvcali::MaxFigure;
using orvcali::NinePointRect;
using orvcali::VerificationFigure;

// The points of polyline i.
const std::vector<tagPOINTF>& Line(const std::vector<tagPathData>& paths, size_t i) {
  // at() throws on a missing polyline, which fails the running test instead of reading past the
  // end.
  return paths.at(i).vLines.at(0);
}

void ExpectPoints(const std::vector<tagPOINTF>& line, std::vector<std::pair<float, float>> want) {
  // A failed ASSERT leaves this helper but not the calling test, which goes on with its next line.
  // The size check must come first because the loop indexes line by want's length.
  ASSERT_EQ(line.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    // EXPECT_FLOAT_EQ tolerates a few units in the last place, so values such as 39.9f need not
    // match bit for bit.
    EXPECT_FLOAT_EQ(line[i].x, want[i].first) << "vertex " << i;
    EXPECT_FLOAT_EQ(line[i].y, want[i].second) << "vertex " << i;
  }
}

TEST(FiguresTest, EveryPolylineIsItsOwnRecordWithIntegersZeroAndOne) {
  for (const auto& paths : {MaxFigure(100), NinePointRect(120, 80, 4), VerificationFigure(100, 5),
                            CorrectionPoints(5, 80, 4)}) {
    for (const tagPathData& p : paths) {
      EXPECT_EQ(p.nType, 0);
      EXPECT_EQ(p.nCount, 1);
      EXPECT_EQ(p.vLines.size(), 1u);
    }
  }
}

TEST(FiguresTest, MaxFigureTickDoesNotScale) {
  const auto paths = MaxFigure(100);
  ASSERT_EQ(paths.size(), 4u);
  ExpectPoints(Line(paths, 0), {{-50, 0}, {50, 0}});
  ExpectPoints(Line(paths, 1), {{0, -50}, {0, 50}});
  ExpectPoints(Line(paths, 2), {{-50, 50}, {50, 50}, {50, -50}, {-50, -50}, {-50, 50}});
  ExpectPoints(Line(paths, 3), {{8, -8}, {8, 16}});
  // A field of 20 has a half side of 10, so the unchanged tick, reaching y = 16, sticks out of the
  // square.
  const auto small = MaxFigure(20);
  ExpectPoints(Line(small, 2), {{-10, 10}, {10, 10}, {10, -10}, {-10, -10}, {-10, 10}});
  ExpectPoints(Line(small, 3), {{8, -8}, {8, 16}});
}

TEST(FiguresTest, NinePointRectangleEdgesTickAndTriangle) {
  // Half the area is 50 and half the mark size 2, hence edges running from -52 to 52. At this size
  // the caps decide the tick and the triangle.
  const auto paths = NinePointRect(120, 100, 4);
  ASSERT_EQ(paths.size(), 8u);
  ExpectPoints(Line(paths, 0), {{-60, 0}, {60, 0}});
  ExpectPoints(Line(paths, 2), {{-52, 50}, {52, 50}});
  ExpectPoints(Line(paths, 3), {{50, 52}, {50, -52}});
  ExpectPoints(Line(paths, 4), {{52, -50}, {-52, -50}});
  ExpectPoints(Line(paths, 5), {{-50, -52}, {-50, 52}});
  ExpectPoints(Line(paths, 6), {{10, -5}, {10, 12}});
  ExpectPoints(Line(paths, 7), {{-40, 45}, {-35, 35}, {-45, 35}, {-40, 45}});

  // Half the area is now 10, below the caps: the tick's x is 10 / 2 = 5, its lower end -10 / 4 =
  // -2.5 and its upper end 30 / 4 = 7.5.
  const auto small = NinePointRect(120, 20, 4);
  ExpectPoints(Line(small, 6), {{5, -2.5f}, {5, 7.5f}});
  ExpectPoints(Line(small, 7), {{-5, 7.5f}, {-2.5f, 2.5f}, {-7.5f, 2.5f}, {-5, 7.5f}});
}

TEST(FiguresTest, VerificationFigureNestedSquares) {
  struct Case {
    double w;
    float step;
    size_t squares;
    // The third case does not divide evenly: 50 / 3 rounds up to 17 squares, the last at 50 - 16 *
    // 3 = 2. The fourth asks for 8 but is held to 5, so it must equal the first.
    float innermost_half;
  } const cases[] = {{100, 5, 10, 5}, {120, 5, 12, 5}, {100, 3, 17, 2}, {100, 8, 10, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "w " << c.w << " step " << c.step);
    const auto paths = VerificationFigure(c.w, c.step);
    // The four axis and diagonal lines come before the squares, so index 4 below is the outermost
    // square.
    ASSERT_EQ(paths.size(), 4 + c.squares);
    const float h = static_cast<float>(c.w / 2);
    ExpectPoints(Line(paths, 1), {{0, h}, {0, -h}});
    ExpectPoints(Line(paths, 2), {{-h, h}, {h, -h}});
    ExpectPoints(Line(paths, 4), {{-h, -h}, {-h, h}, {h, h}, {h, -h}, {-h, -h}});
    const float last = c.innermost_half;
    ExpectPoints(Line(paths, paths.size() - 1),
                 {{-last, -last}, {-last, last}, {last, last}, {last, -last}, {-last, -last}});
  }
  EXPECT_EQ(VerificationFigure(100, 0).size(), 4u);
  EXPECT_EQ(VerificationFigure(100, -1).size(), 4u);
}

TEST(FiguresTest, CorrectionPointsTicksStarAndGridRows) {
  const auto paths = CorrectionPoints(5, 80, 4);
  // 6 orientation polylines and two for each of the 25 points: 6 + 50 = 56, so the last index is
  // 55.
  ASSERT_EQ(paths.size(), 56u);
  ExpectPoints(Line(paths, 0), {{-48, 0}, {-44, 0}, {-46, 2}});
  ExpectPoints(Line(paths, 1), {{44, 0}, {48, 0}, {46, 2}});
  ExpectPoints(Line(paths, 2), {{-2, 0}, {2, 0}});
  ExpectPoints(Line(paths, 5), {{-2, 2}, {2, -2}});
  // First point (-40, 40), then (-20, 40); the last row at y = -40.
  ExpectPoints(Line(paths, 6), {{-42, 40}, {-38, 40}});
  ExpectPoints(Line(paths, 7), {{-40, 38}, {-40, 42}});
  ExpectPoints(Line(paths, 8), {{-22, 40}, {-18, 40}});
  ExpectPoints(Line(paths, 55), {{40, -42}, {40, -38}});
  EXPECT_EQ(CorrectionPoints(9, 80, 4).size(), 6u + 2 * 81);
}

// The camera figures: counts for each camera setting, the first mark's lines and rings, and
// the two glyphs at V = 80, M = 4.
TEST(FiguresTest, CameraCorrectionPointCounts) {
  struct Case {
    int n;
    bool camera_on;
    size_t polylines;
  } const cases[] = {{3, true, 68}, {3, false, 74}, {9, false, 578}, {9, true, 572}};
  for (const Case& c : cases) {
    EXPECT_EQ(orvcali::CameraCorrectionPoints(c.n, 80, 4.0f, c.camera_on).size(), c.polylines)
        << c.n << " camera " << c.camera_on;
  }
  // Nine marks of seven polylines and three glyph strokes: 63 + 3.
  EXPECT_EQ(orvcali::CameraNinePoints(80, 4.0f).size(), 66u);
}

TEST(FiguresTest, CameraMarkIsThreeLinesEachWayAndRingsBesideTheCross) {
  const auto paths = orvcali::CameraCorrectionPoints(3, 80, 4.0f, true);
  ExpectPoints(Line(paths, 0), {{-42, 40}, {-38, 40}});
  ExpectPoints(Line(paths, 1), {{-42, 40.1f}, {-38, 40.1f}});
  ExpectPoints(Line(paths, 2), {{-42, 39.9f}, {-38, 39.9f}});
  ExpectPoints(Line(paths, 3), {{-40, 38}, {-40, 42}});
  ExpectPoints(Line(paths, 4), {{-39.9f, 38}, {-39.9f, 42}});
  ExpectPoints(Line(paths, 5), {{-40.1f, 38}, {-40.1f, 42}});
  const auto& rings = Line(paths, 6);
  ASSERT_EQ(rings.size(), 219u);
  // The ring centre is at x = -40 - 0.1, so the first point at radius 4 lies at -36.1.
  EXPECT_FLOAT_EQ(rings[0].x, -36.1f);
  EXPECT_FLOAT_EQ(rings[0].y, 40.0f);
  // Points are 5 degrees apart, so index 18 is the top of the first ring. The cosine of 90 degrees
  // is not exactly 0 in floating point, hence a tolerance.
  EXPECT_NEAR(rings[18].x, -40.1f, 1e-5);  // 90 degrees
  EXPECT_NEAR(rings[18].y, 44.0f, 1e-5);
  // Each ring holds 73 points, so the next two start at 73 and 146, and x grows by 0.1 with the
  // radius.
  EXPECT_NEAR(rings[73].x, -36.0f, 1e-5);   // second ring, radius 4.1
  EXPECT_NEAR(rings[146].x, -35.9f, 1e-5);  // third ring, radius 4.2
  // The last point of the grid is the bottom-right one, the glyph follows it.
  ExpectPoints(Line(paths, 8 * 7), {{38, -40}, {42, -40}});
}

TEST(FiguresTest, CameraGlyphs) {
  const auto points = orvcali::CameraCorrectionPoints(3, 80, 4.0f, true);
  // The glyph follows 9 * 7 = 63 mark polylines. Its corner is at q = 80 / 4 = 20 less the arm of
  // 2 * 4 = 8 in y, giving (20, 12).
  ExpectPoints(Line(points, 63), {{20, 28}, {20, 12}, {28, 12}});
  ExpectPoints(Line(points, 64), {{19.9f, 28}, {19.9f, 11.9f}, {28.1f, 11.9f}});
  ExpectPoints(Line(points, 65), {{19.8f, 28}, {19.8f, 11.8f}, {28.2f, 11.8f}});
  ExpectPoints(Line(points, 66), {{20.1f, 28}, {20.1f, 12.1f}, {27.9f, 12.1f}});
  ExpectPoints(Line(points, 67), {{20.2f, 28}, {20.2f, 12.2f}, {27.8f, 12.2f}});
  const auto nine = orvcali::CameraNinePoints(80, 4.0f);
  ExpectPoints(Line(nine, 0), {{-42, 40}, {-38, 40}});
  ExpectPoints(Line(nine, 4 * 7), {{-2, 0}, {2, 0}});  // the centre point
  // The arm is 4 here, half that of the correction points, so the stroke spans y from 24 down to
  // 16.
  ExpectPoints(Line(nine, 63), {{20, 24}, {20, 16}, {24, 16}});
  ExpectPoints(Line(nine, 64), {{19.9f, 24}, {19.9f, 15.9f}, {24.1f, 15.9f}});
  // The third of three strokes takes +0.1, where the third of five above takes -0.2.
  ExpectPoints(Line(nine, 65), {{20.1f, 24}, {20.1f, 16.1f}, {23.9f, 16.1f}});
}

TEST(FiguresTest, CameraOffAddsTheTicksAndStarFirst) {
  const auto off = orvcali::CameraCorrectionPoints(5, 80, 4.0f, false);
  const auto ticks = orvcali::TicksAndStar(80, 4.0);
  // Vertex count and first x are enough to identify the polylines; their full vertices are checked
  // in the correction-point test.
  for (size_t i = 0; i < ticks.size(); ++i) {
    EXPECT_EQ(Line(off, i).size(), Line(ticks, i).size());
    EXPECT_FLOAT_EQ(Line(off, i)[0].x, Line(ticks, i)[0].x);
  }
  ExpectPoints(Line(off, 6), {{-42, 40}, {-38, 40}});
}

}  // namespace
