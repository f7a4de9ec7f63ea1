// Board calibration and cross measurement against the simulation's truth. Errors are taken in
// the board's frame: the board is the field's reference, and the simulation knows where it lies.
#include "vision/camera_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include <cmath>
#include <cstdlib>

#include "sim/camera.h"
#include "vision/cross_finder.h"
#include "vision/sim/vision_test_scene.h"

namespace {

namespace vt = orv::vision::testing;
using orv::sim::BoardPlacement;
using orv::sim::Point2;
using orv::sim::Scene;
using orv::sim::SimCamera;
using orv::vision::BoardCalibration;
using orv::vision::BoardGrid;

cv::Mat AsMat(orv::sim::GrayImage& img) {
  return cv::Mat(img.height, img.width, CV_8UC1, img.pixels.data());
}

int SeedCount() {
  const char* s = std::getenv("ORV_VISION_SEEDS");
  return s != nullptr && std::atoi(s) > 0 ? std::atoi(s) : 3;
}

struct Calibrated {
  explicit Calibrated(uint64_t seed) : camera(seed), placement(BoardPlacement::ByHand({}, seed)) {}
  SimCamera camera;
  BoardPlacement placement;
  BoardCalibration cal;
};

void CalibrateOn(Calibrated& c) {
  Scene scene;
  scene.board = c.placement;
  orv::sim::GrayImage img = c.camera.Capture(scene);
  std::vector<cv::Point2f> corners;
  EXPECT_TRUE(orv::vision::FindBoard(AsMat(img), BoardGrid{}, &corners));
  std::string error;
  EXPECT_TRUE(
      orv::vision::CalibrateBoard({corners}, BoardGrid{}, {img.width, img.height}, &c.cal, &error))
      << error;
}

struct Stats {
  double rms_um = 0, max_um = 0;
};

void Add(double e_mm, double* sum, Stats* s) {
  *sum += e_mm * e_mm;
  s->max_um = std::max(s->max_um, 1000 * e_mm);
}

TEST(BoardCalibration, ReprojectionAndSurfaceMappingAgainstTruth) {
  for (int seed = 1; seed <= SeedCount(); ++seed) {
    SCOPED_TRACE(seed);
    Calibrated c(seed);
    CalibrateOn(c);
    EXPECT_LE(c.cal.rms_px, 0.15);
    EXPECT_GT(c.cal.coverage, 0.4);
    double sum = 0;
    Stats s;
    int n = 0;
    for (double y = -40; y <= 40; y += 2.5) {
      for (double x = -40; x <= 40; x += 2.5, ++n) {
        const Point2 px = c.camera.Project({x, y});
        const cv::Point2d got = c.cal.PixelToSurface({px.x, px.y});
        const Point2 truth = c.placement.ToBoard({x, y});
        Add(std::hypot(got.x - truth.x, got.y - truth.y), &sum, &s);
        // And back: the mapping's inverse finds the pixel again.
        const cv::Point2d back = c.cal.SurfaceToPixel(got);
        EXPECT_NEAR(back.x, px.x, 1e-3);
        EXPECT_NEAR(back.y, px.y, 1e-3);
      }
    }
    s.rms_um = 1000 * std::sqrt(sum / n);
    EXPECT_LT(c.cal.tilt_rad, 0.015);  // the camera's own small tilt
    RecordProperty("surface_rms_um_seed" + std::to_string(seed), std::to_string(s.rms_um));
    EXPECT_LE(s.rms_um, 5.0);
  }
}

TEST(BoardCalibration, CornerOrderFollowsTheBoardWhicheverWayItLies) {
  // Laid down a half turn round, the board's own corner (0, 0) is found at the other end.
  SimCamera camera(1);
  for (double theta : {0.0, M_PI}) {
    Scene scene;
    BoardPlacement p;
    p.theta = theta;
    scene.board = p;
    orv::sim::GrayImage img = camera.Render(scene);
    std::vector<cv::Point2f> corners;
    ASSERT_TRUE(orv::vision::FindBoard(AsMat(img), BoardGrid{}, &corners));
    const Point2 want = camera.Project(p.ToSurface(orv::sim::BoardLayout{}.Corner(0, 0)));
    EXPECT_NEAR(corners[0].x, want.x, 0.2) << theta;
    EXPECT_NEAR(corners[0].y, want.y, 0.2) << theta;
  }
}

TEST(CrossFinder, MeasuresWhereTheMarksLanded) {
  for (int seed = 1; seed <= SeedCount(); ++seed) {
    SCOPED_TRACE(seed);
    Calibrated c(seed);
    CalibrateOn(c);
    orv::sim::ScanHead head(100.0, seed);  // uncorrected: marks land up to a millimetre off
    for (int n : {3, 9}) {
      const std::vector<Point2> pts = vt::Grid(n, 40);
      Scene marks;
      marks.lines = vt::Land(vt::CrossFigure(pts, 80, 4), head);
      orv::sim::GrayImage shot = c.camera.Capture(marks);
      std::vector<cv::Point2d> nominal;
      for (Point2 p : pts) nominal.push_back({p.x, p.y});
      const orv::vision::CrossResult r = orv::vision::MeasureCrosses(AsMat(shot), c.cal, nominal);
      ASSERT_TRUE(r.ok) << r.error;
      ASSERT_EQ(r.centres.size(), pts.size());
      double sum = 0;
      Stats s;
      for (size_t k = 0; k < pts.size(); ++k) {
        const Point2 truth = c.placement.ToBoard(head.Landed(pts[k].x, pts[k].y));
        Add(std::hypot(r.centres[k].x - truth.x, r.centres[k].y - truth.y), &sum, &s);
      }
      s.rms_um = 1000 * std::sqrt(sum / pts.size());
      EXPECT_LE(s.rms_um, 5.0) << n;
      EXPECT_LE(s.max_um, 15.0) << n;
    }
  }
}

// Every mark is looked at: a failure lists each mark refused with its fault, in grid order,
// and the error tells of the first.
TEST(CrossFinder, NamesEveryMarkItRefuses) {
  Calibrated c(1);
  CalibrateOn(c);
  orv::sim::ScanHead head(100.0, 1);
  const std::vector<Point2> pts = vt::Grid(3, 40);
  std::vector<Point2> burnt;
  for (size_t k = 0; k < pts.size(); ++k) {
    if (k != 1 && k != 6) burnt.push_back(pts[k]);  // marks 2 and 7 missing
  }
  burnt.push_back({0.7, -0.4});  // a second cross beside mark 5
  Scene marks;
  marks.lines = vt::Land(vt::CrossFigure(burnt, 80, 4), head);
  orv::sim::GrayImage shot = c.camera.Capture(marks);
  std::vector<cv::Point2d> nominal;
  for (Point2 p : pts) nominal.push_back({p.x, p.y});
  const orv::vision::CrossResult r = orv::vision::MeasureCrosses(AsMat(shot), c.cal, nominal);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.centres.empty());
  using orv::vision::MarkFault;
  ASSERT_EQ(r.refused.size(), 3u) << r.error;
  const std::pair<size_t, MarkFault> want[] = {
      {1, MarkFault::kNotFound}, {4, MarkFault::kDoubled}, {6, MarkFault::kNotFound}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(r.refused[i].index, want[i].first);
    EXPECT_EQ(r.refused[i].fault, want[i].second) << orv::vision::MarkFaultText(r.refused[i].fault);
  }
  EXPECT_EQ(r.error.rfind("mark 2 at (0.000, 40.000) mm: no mark found", 0), 0u) << r.error;
}

TEST(CalibrationText, RoundTripsAndRefusesDamage) {
  BoardCalibration cal;
  cal.image_size = {2592, 1944};
  cal.camera = cv::Matx33d(5000, 0, 1296, 0, 5000, 972, 0, 0, 1);
  cal.dist = {-0.2, 0.05, 0, 0, 0};
  cal.has_plane = true;
  cal.plane = cv::Matx33d(300, 0, 0, 0, -300, 0, 0, 0, 1);
  cal.views = 1;
  cal.rms_px = 0.2;
  cal.coverage = 0.5;
  const std::string text = orv::vision::SerializeCalibration(cal);
  BoardCalibration back;
  std::string error;
  ASSERT_TRUE(orv::vision::ParseCalibration(text, &back, &error)) << error;
  EXPECT_EQ(back.image_size, cal.image_size);
  EXPECT_DOUBLE_EQ(back.dist[0], -0.2);

  std::vector<std::string> damaged = {
      "",
      "not yaml at all {{{",
      text.substr(0, text.size() / 2),
      "%YAML:1.0\n---\nimage_width: 2592\n",
      // A value that is no number is damage, not a size that does not match.
      std::regex_replace(text, std::regex("image_width: 2592"), "image_width: \"abc\""),
      // Deep nesting would overflow the parser's stack; a huge file is not read as one.
      "%YAML:1.0\n---\nx: " + std::string(50000, '[') + std::string(50000, ']') + "\n",
      text + "pad: \"" + std::string(70000, 'x') + "\"\n",
  };
  // Every cut inside the last lines: never a calibration with figures from half a line.
  for (size_t cut = text.size() - 120; cut < text.size(); ++cut) damaged.push_back(text.substr(0, cut));
  // Figures no calibration has, each in a file otherwise sound.
  const std::function<void(BoardCalibration*)> figures[] = {
      [](BoardCalibration* c) { c->camera(0, 0) = 1e-300; },
      [](BoardCalibration* c) { c->camera(0, 1) = 1e11; },
      [](BoardCalibration* c) { c->camera(0, 2) = -37; },
      [](BoardCalibration* c) { c->dist[0] = 1e11; },
      [](BoardCalibration* c) { c->plane(0, 2) = 1e11; },
      [](BoardCalibration* c) { c->rms_px = 1e300; },
      [](BoardCalibration* c) { c->rms_px = -7; },
      [](BoardCalibration* c) { c->coverage = std::nan(""); },
      [](BoardCalibration* c) { c->tilt_rad = std::nan(""); },
      [](BoardCalibration* c) { c->turn_rad = 1.7e308; },
      [](BoardCalibration* c) { c->turn_rad = 8.38; },
      [](BoardCalibration* c) { c->plane_rms_mm = INFINITY; },
  };
  for (const auto& change : figures) {
    BoardCalibration bad = cal;
    change(&bad);
    damaged.push_back(orv::vision::SerializeCalibration(bad));
  }
  for (const std::string& d : damaged) {
    EXPECT_FALSE(orv::vision::ParseCalibration(d, &back, &error)) << d.substr(0, 2000);
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
