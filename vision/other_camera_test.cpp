// The vision library on a camera it was not written against (vision/sim/other_camera.h):
// non-square pixels, the principal point off the centre, tangential terms, tilt, defocus,
// vignetting, photon noise, JPEG, ragged marks burnt into textured paper. Half the sensor of the
// study's camera at the same scale (59 um a pixel), so that each picture is quick to draw.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <opencv2/core.hpp>

#include "platform/testing/temp_folder.h"
#include "platform/text_codec.h"
#include "sim/scan_head.h"
#include "vision/cross_finder.h"
#include "vision/opencv_vision.h"
#include "vision/sim/other_camera.h"
#include "vision/sim/vision_test_scene.h"

namespace {

namespace vt = orv::vision::testing;
using orv::vision::BoardCalibration;

vt::OtherLens HalfLens() {
  vt::OtherLens lens;
  lens.width = 1224;
  lens.height = 1024;
  lens.cx = 611.5 + 24;
  lens.cy = 511.5 - 18;
  return lens;
}

const vt::OtherCamera& Camera() {
  static const vt::OtherCamera camera(HalfLens());
  return camera;
}

// A camera that always shows one picture.
class Still : public orv::vision::FrameSource {
 public:
  explicit Still(cv::Mat picture) : picture_(std::move(picture)) {}
  bool Grab(cv::Mat* gray) override {
    *gray = picture_.clone();
    return true;
  }
  std::string Describe() const override { return "a still picture"; }

 private:
  cv::Mat picture_;
};

// The board of the half view: 11 x 8 corners at 4.5 mm, laid flat a little off the centre.
vt::OtherBoard FlatBoard() {
  return vt::OtherBoard::Flat(11, 8, 4.5, 0.4, -0.3, 0.003);
}

std::string VisionSettings() {
  return "%YAML:1.0\n---\ncalib_space: 4.5\ncross_size: 4.\nboard_cols: 11\nboard_rows: 8\n";
}

// The mapping's error against the truth over the board's middle, um RMS.
double MappingRmsUm(const BoardCalibration& cal, const vt::OtherBoard& board) {
  double sum = 0;
  int n = 0;
  for (double y = -15; y <= 15; y += 3) {
    for (double x = -20; x <= 20; x += 4, ++n) {
      const cv::Point2d got = cal.PixelToSurface(Camera().ProjectSurface(board.ToSurface({x, y})));
      sum += 1e6 * (std::pow(got.x - x, 2) + std::pow(got.y - y, 2));
    }
  }
  return std::sqrt(sum / n);
}

// The board stage takes the lens it is given: with the lens of a multi-view calibration it fits
// only the board's plane and gates the tilt it measures through that lens; without one it never
// refuses a flat board for a tilt its one-view lens cannot tell from the lens's own figures.
TEST(OtherCamera, BoardStageKeepsTheLensItIsGiven) {
  vt::OtherBoard lifted = FlatBoard();
  const double lift = 0.05;  // rad, resting on something along one edge
  lifted.r = lifted.r * cv::Matx33d(std::cos(lift), 0, std::sin(lift), 0, 1, 0, -std::sin(lift),
                                    0, std::cos(lift));
  lifted.t[2] = 35 * std::sin(lift);
  vt::OtherLook look;
  const cv::Mat flat_picture = Camera().Board(FlatBoard(), look);
  const cv::Mat lifted_picture = Camera().Board(lifted, look);
  const double camera_tilt = std::hypot(vt::OtherPose().tilt_x, vt::OtherPose().tilt_y);
  struct Case {
    const char* what;
    bool lens;
    bool flat;
  };
  for (const Case c : {Case{"a multi-view lens, the board flat", true, true},
                       Case{"a multi-view lens, the board lifted", true, false},
                       Case{"no lens, the board flat", false, true},
                       Case{"no lens, the board lifted", false, false}}) {
    SCOPED_TRACE(c.what);
    orv::testing::TempFolder folder;
    orv::testing::WriteBytes(folder.File(L"vision.yml"), VisionSettings());
    if (c.lens) {
      orv::testing::WriteBytes(folder.File(L"camera.yml"),
                               orv::vision::SerializeCalibration(Camera().TrueLens(14)));
    }
    orv::vision::OpenCvVision vision(
        std::make_unique<Still>(c.flat ? flat_picture : lifted_picture), folder.path());
    EXPECT_EQ(vision.CompareLibrate(), -1);  // a lens alone is no board calibration yet
    const int calibrated = vision.CalibCCD();
    if (!c.flat) {
      EXPECT_EQ(calibrated, 0);
      EXPECT_NE(vision.LastError().find("does not lie flat"), std::string::npos)
          << vision.LastError();
      EXPECT_EQ(vision.GetLastFailure().key, L"IDS_VISION_BOARD_NOT_FLAT");
      continue;
    }
    ASSERT_EQ(calibrated, 1) << vision.LastError();
    const BoardCalibration cal = *vision.Calibration();
    if (c.lens) {
      EXPECT_EQ(cal.views, 14);  // the lens kept, for the next board stage too
      EXPECT_EQ(cal.camera(0, 0), Camera().Lens().fx);
      EXPECT_NEAR(cal.tilt_rad, camera_tilt, 0.001);
      EXPECT_LE(MappingRmsUm(cal, FlatBoard()), 2.0);
      ASSERT_TRUE(vision.Lens().has_value());
    } else {
      EXPECT_EQ(cal.views, 1);
      EXPECT_LE(MappingRmsUm(cal, FlatBoard()), 8.0);  // what the one-view lens costs
    }
  }
}

// A lens of another resolution is not this camera's: the stage says so, and keeps the file.
TEST(OtherCamera, BoardStageRefusesALensOfAnotherResolution) {
  orv::testing::TempFolder folder;
  orv::testing::WriteBytes(folder.File(L"vision.yml"), VisionSettings());
  BoardCalibration other = Camera().TrueLens(14);
  other.image_size = {2448, 2048};
  other.camera(0, 2) *= 2;
  other.camera(1, 2) *= 2;
  const std::string text = orv::vision::SerializeCalibration(other);
  orv::testing::WriteBytes(folder.File(L"camera.yml"), text);
  orv::vision::OpenCvVision vision(std::make_unique<Still>(Camera().Board(FlatBoard(), {})),
                                   folder.path());
  EXPECT_EQ(vision.CalibCCD(), 0);
  EXPECT_NE(vision.LastError().find("calibrated on 2448 x 2048"), std::string::npos)
      << vision.LastError();
  EXPECT_EQ(vision.GetLastFailure().key, L"IDS_VISION_LENS_SIZE");  // worded for the operator
  EXPECT_EQ(orv::testing::ReadBytes(folder.File(L"camera.yml")), text);
}

// The full camera, whose one flat view a free one-view fit takes to a focal length five times the
// true one and a k2 of 168: the stage holds the focal length then, and never stores a
// calibration it would refuse when it reads it back.
TEST(OtherCamera, OneViewStageStoresOnlyWhatItReadsBack) {
  const vt::OtherCamera camera;
  orv::testing::TempFolder folder;
  const cv::Mat board = camera.Board(vt::OtherBoard::Flat(22, 19, 5.0, 0.3, -0.2, 0.002), {});
  {
    orv::vision::OpenCvVision vision(std::make_unique<Still>(board), folder.path());
    ASSERT_EQ(vision.CalibCCD(), 1) << vision.LastError();
  }
  orv::vision::OpenCvVision again(std::make_unique<Still>(board), folder.path());
  ASSERT_TRUE(again.Calibration().has_value()) << again.LastError();
  EXPECT_EQ(orv::vision::LensProblem(*again.Calibration()), "");
  EXPECT_EQ(again.CompareLibrate(), -3);  // calibrated, and the board still lies there
}

// Marks burnt into textured paper with every effect, through the true lens and plane: each is
// measured near where it landed, and a hair lying along one half of an arm refuses that mark,
// by name, rather than pass it on wrong. A speck touching an arm over a short stretch is left
// out of that arm's line: the mark is measured, not refused.
TEST(OtherCamera, MarksAreMeasuredOrRefusedNeverPassedOnWrong) {
  const vt::OtherBoard board = FlatBoard();
  const BoardCalibration cal = Camera().TrueCalibration(board);
  const orv::sim::ScanHead head(60.0, 2);
  struct Case {
    int points;
    int hair_on;      // the mark (1-based) a hair lies along, 0: none
    double hair_mm;  // its width
    bool speck;      // a speck instead: a blot 0.25 mm long touching the arm
  };
  // On fewer than 16 marks the sheet's pattern is not taken off and the bound is wider: the
  // hair there is a thicker one.
  for (const Case c : {Case{5, 0, 0, false}, Case{5, 14, 0.08, false}, Case{3, 5, 0.12, false},
                       Case{5, 14, 0.2, true}, Case{3, 5, 0.2, true}}) {
    SCOPED_TRACE("grid " + std::to_string(c.points) + (c.speck ? ", speck" : ", hair") +
                 " on mark " + std::to_string(c.hair_on));
    const std::vector<orv::sim::Point2> grid = vt::Grid(c.points, 20);
    std::vector<vt::OtherLine> ink;
    for (const orv::sim::InkLine& line : vt::Land(vt::CrossFigure(grid, 40, 4), head)) {
      vt::OtherLine surface;
      for (const orv::sim::Point2& p : line) surface.push_back(board.ToSurface({p.x, p.y}));
      ink.push_back(surface);
    }
    std::vector<vt::OtherHair> hairs;
    if (c.hair_on > 0) {
      const orv::sim::Point2 m = head.Landed(grid[c.hair_on - 1].x, grid[c.hair_on - 1].y);
      vt::OtherHair hair;
      hair.width_mm = c.hair_mm;
      hair.darkness = 0.85;
      const std::vector<cv::Point2d> path =
          c.speck ? std::vector<cv::Point2d>{{0.9, 0.15}, {1.15, 0.15}}
                  : std::vector<cv::Point2d>{{0.35, 0.17}, {1.0, 0.15}, {1.8, 0.16}};
      for (const cv::Point2d p : path) hair.path.push_back(board.ToSurface({m.x + p.x, m.y + p.y}));
      hairs.push_back(hair);
    }
    vt::OtherLook look;
    look.seed = 3;
    const cv::Mat sheet = Camera().Sheet(ink, hairs, look);
    std::vector<cv::Point2d> nominal;
    for (const orv::sim::Point2& p : grid) nominal.push_back({p.x, p.y});
    const orv::vision::CrossResult r = orv::vision::MeasureCrosses(sheet, cal, nominal);
    if (c.hair_on > 0 && !c.speck) {
      ASSERT_FALSE(r.ok);
      ASSERT_EQ(r.refused.size(), 1u) << r.error;
      EXPECT_EQ(r.refused[0].index + 1, static_cast<size_t>(c.hair_on));
      EXPECT_EQ(r.refused[0].fault, orv::vision::MarkFault::kCrossed);
      EXPECT_EQ(r.error.rfind("mark " + std::to_string(c.hair_on) + " at ", 0), 0u) << r.error;
      continue;
    }
    ASSERT_TRUE(r.ok) << r.error;
    double sum = 0, worst = 0;
    for (size_t k = 0; k < grid.size(); ++k) {
      const orv::sim::Point2 truth = head.Landed(grid[k].x, grid[k].y);
      const double e = 1000 * std::hypot(r.centres[k].x - truth.x, r.centres[k].y - truth.y);
      sum += e * e;
      worst = std::max(worst, e);
    }
    EXPECT_LE(std::sqrt(sum / grid.size()), 4.0);
    EXPECT_LE(worst, 10.0);
    EXPECT_GT(r.crossed_bound[0], 0.0);
    EXPECT_GT(r.crossed_bound[1], 0.0);
  }
}

}  // namespace

namespace {

// The densest 17 x 17 sheet in the whole view (2.5 mm crosses 6.25 mm apart over 100 mm) with
// the figure's own orientation glyph, whose corner lies on a column of marks: measured.
TEST(OtherCamera, DenseSheetWithItsGlyphIsMeasured) {
  const vt::OtherCamera camera;
  const vt::OtherBoard board = vt::OtherBoard::Flat(22, 19, 5.0, 0.3, -0.2, 0.002);
  const BoardCalibration cal = camera.TrueCalibration(board);
  const orv::sim::ScanHead head(120.0, 3);
  const std::vector<orv::sim::Point2> grid = vt::Grid(17, 50);
  const std::vector<std::vector<orv::sim::Point2>> figure = vt::CrossFigure(grid, 100, 2.5);
  std::vector<vt::OtherLine> ink;
  for (const orv::sim::InkLine& line : vt::Land(figure, head)) {
    vt::OtherLine surface;
    for (const orv::sim::Point2& p : line) surface.push_back(board.ToSurface({p.x, p.y}));
    ink.push_back(surface);
  }
  const cv::Mat sheet = camera.Sheet(ink, {}, vt::OtherLook{});
  std::vector<cv::Point2d> nominal;
  for (const orv::sim::Point2& p : grid) nominal.push_back({p.x, p.y});
  orv::vision::CrossSearch search;
  search.cross_size = 2.5;
  search.not_marks = {orv::vision::OrientationGlyph(100, 5.0)};
  // The finder's glyph is the one the figure burns: its centre stroke, the first of the five
  // that end the figure.
  const std::vector<orv::sim::Point2>& burnt = figure[figure.size() - 5];
  ASSERT_EQ(burnt.size(), search.not_marks[0].size());
  for (size_t k = 0; k < burnt.size(); ++k) {
    EXPECT_NEAR(burnt[k].x, search.not_marks[0][k].x, 1e-4) << k;
    EXPECT_NEAR(burnt[k].y, search.not_marks[0][k].y, 1e-4) << k;
  }
  const orv::vision::CrossResult r = orv::vision::MeasureCrosses(sheet, cal, nominal, search);
  ASSERT_TRUE(r.ok) << r.error;
  double sum = 0;
  for (size_t k = 0; k < grid.size(); ++k) {
    const orv::sim::Point2 truth = head.Landed(grid[k].x, grid[k].y);
    sum += std::pow(1000 * std::hypot(r.centres[k].x - truth.x, r.centres[k].y - truth.y), 2);
  }
  EXPECT_LE(std::sqrt(sum / grid.size()), 5.0);
  // Without the glyph's place, its corner beside mark 98 reads as a second mark.
  search.not_marks.clear();
  EXPECT_FALSE(orv::vision::MeasureCrosses(sheet, cal, nominal, search).ok);
}

}  // namespace
