#include "dialogs/common/figures.h"

#include <gtest/gtest.h>

namespace {

using orvcali::CorrectionPoints;
using orvcali::MaxFigure;
using orvcali::NinePointRect;
using orvcali::VerificationFigure;

// The points of polyline i.
const std::vector<tagPOINTF>& Line(const std::vector<tagPathData>& paths, size_t i) {
  return paths.at(i).vLines.at(0);
}

void ExpectPoints(const std::vector<tagPOINTF>& line, std::vector<std::pair<float, float>> want) {
  ASSERT_EQ(line.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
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
  const auto small = MaxFigure(20);
  ExpectPoints(Line(small, 2), {{-10, 10}, {10, 10}, {10, -10}, {-10, -10}, {-10, 10}});
  ExpectPoints(Line(small, 3), {{8, -8}, {8, 16}});
}

TEST(FiguresTest, NinePointRectangleEdgesTickAndTriangle) {
  const auto paths = NinePointRect(120, 100, 4);
  ASSERT_EQ(paths.size(), 8u);
  ExpectPoints(Line(paths, 0), {{-60, 0}, {60, 0}});
  ExpectPoints(Line(paths, 2), {{-52, 50}, {52, 50}});
  ExpectPoints(Line(paths, 3), {{50, 52}, {50, -52}});
  ExpectPoints(Line(paths, 4), {{52, -50}, {-52, -50}});
  ExpectPoints(Line(paths, 5), {{-50, -52}, {-50, 52}});
  ExpectPoints(Line(paths, 6), {{10, -5}, {10, 12}});
  ExpectPoints(Line(paths, 7), {{-40, 45}, {-35, 35}, {-45, 35}, {-40, 45}});

  const auto small = NinePointRect(120, 20, 4);
  ExpectPoints(Line(small, 6), {{5, -2.5f}, {5, 7.5f}});
  ExpectPoints(Line(small, 7), {{-5, 7.5f}, {-2.5f, 2.5f}, {-7.5f, 2.5f}, {-5, 7.5f}});
}

TEST(FiguresTest, VerificationFigureNestedSquares) {
  struct Case {
    double w;
    float step;
    size_t squares;
    float innermost_half;
  } const cases[] = {{100, 5, 10, 5}, {120, 5, 12, 5}, {100, 3, 17, 2}, {100, 8, 10, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "w " << c.w << " step " << c.step);
    const auto paths = VerificationFigure(c.w, c.step);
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

}  // namespace
