/*
 * Runs the board calibration and the cross measurement on images from the camera simulator and
 * compares the results with positions the simulator knows. Each seed gives a camera and a board
 * placement; the found corners feed CalibrateBoard, whose result turns pixels into board
 * coordinates. The second test then uses that calibration on a capture of crosses drawn through a
 * simulated scan head. The assertions cover only whether the steps succeed; error sizes and times
 * are printed for a person to read.
 */
#include "host/camera_model.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <opencv2/imgcodecs.hpp>

#include "sim/camera.h"

namespace {

using orv::sim::BoardPlacement;
using orv::sim::Scene;
using orv::sim::SimCamera;
using orv::vision::BoardCalibration;
using orv::vision::BoardGrid;

// The Mat borrows the image's pixels without copying, so the image must outlive it and keep its
// buffer; rows are taken as packed, with no padding.
cv::Mat AsMat(orv::sim::GrayImage& img) {
  return cv::Mat(img.height, img.width, CV_8UC1, img.pixels.data());
}

TEST(CameraModel, Probe) {
  for (uint64_t seed : {1, 2, 3}) {
    SimCamera cam(seed);
    Scene scene;
    BoardPlacement place = BoardPlacement::ByHand({}, seed);
    scene.board = place;
    auto t0 = std::chrono::steady_clock::now();
    orv::sim::GrayImage img = cam.Capture(scene);
    auto t1 = std::chrono::steady_clock::now();
    if (seed == 1) cv::imwrite("/tmp/vision_board.png", AsMat(img));
    BoardGrid grid;
    std::vector<cv::Point2f> corners;
    ASSERT_TRUE(orv::vision::FindBoard(AsMat(img), grid, &corners));
    auto t2 = std::chrono::steady_clock::now();
    double e2 = 0;
    for (int j = 0; j < grid.rows; ++j)
      for (int i = 0; i < grid.cols; ++i) {
        const cv::Point2d b = grid.Corner(i, j);
        const orv::sim::Point2 px = cam.Project(place.ToSurface({b.x, b.y}));
        // Corners are stored row by row: in a grid 9 columns wide, corner i = 2, j = 1 is entry 1
        // * 9 + 2 = 11.
        const cv::Point2f c = corners[j * grid.cols + i];
        e2 += (c.x - px.x) * (c.x - px.x) + (c.y - px.y) * (c.y - px.y);
      }
    BoardCalibration cal;
    std::string error;
    ASSERT_TRUE(orv::vision::CalibrateBoard({corners}, grid, {img.width, img.height}, &cal, &error))
        << error;
    double s2 = 0, smax = 0;
    int n = 0;
    // 41 by 41 surface points, 1681 in all, sample the map between the corners as well as at them.
    for (double y = -40; y <= 40; y += 2)
      for (double x = -40; x <= 40; x += 2) {
        const orv::sim::Point2 px = cam.Project({x, y});
        const cv::Point2d m = cal.PixelToSurface({px.x, px.y});
        // The calibration's coordinates are the board's own, so the true surface point is moved
        // into them; otherwise the hand placement would count as map error.
        const orv::sim::Point2 truth = place.ToBoard({x, y});
        const double e = std::hypot(m.x - truth.x, m.y - truth.y);
        s2 += e * e;
        smax = std::max(smax, e);
        ++n;
      }
    std::printf(
        "seed %d render %.0f ms find %.0f ms corner rms %.3f px calib rms %.3f px "
        "map rms %.2f um max %.2f um cover %.2f turn %.4f f %.0f\n",
        (int)seed, std::chrono::duration<double, std::milli>(t1 - t0).count(),
        std::chrono::duration<double, std::milli>(t2 - t1).count(), std::sqrt(e2 / corners.size()),
        cal.rms_px, 1000 * std::sqrt(s2 / n), 1000 * smax, cal.coverage, cal.turn_rad,
        cal.camera(0, 0));
  }
}

}  // namespace

#include "host/cross_finder.h"
#include "host/vision_test_scene.h"

namespace {
TEST(CrossFinder, Probe) {
  namespace vt = orv::vision::testing;
  for (uint64_t seed : {1, 2, 3}) {
    SimCamera cam(seed);
    Scene scene;
    BoardPlacement place = BoardPlacement::ByHand({}, seed);
    scene.board = place;
    orv::sim::GrayImage img = cam.Capture(scene);
    BoardGrid grid;
    std::vector<cv::Point2f> corners;
    ASSERT_TRUE(orv::vision::FindBoard(AsMat(img), grid, &corners));
    BoardCalibration cal;
    std::string error;
    ASSERT_TRUE(
        orv::vision::CalibrateBoard({corners}, grid, {img.width, img.height}, &cal, &error));
    orv::sim::ScanHead head(100.0, seed);
    for (int n : {3, 9}) {
      auto pts = vt::Grid(n, 40);
      // This scene holds no board; the calibration still applies because the same camera takes the
      // shot.
      Scene marks;
      marks.lines = vt::Land(vt::CrossFigure(pts, 80, 4), head);
      auto t0 = std::chrono::steady_clock::now();
      orv::sim::GrayImage shot = cam.Capture(marks);
      auto t1 = std::chrono::steady_clock::now();
      if (n == 9 && seed == 1) cv::imwrite("/tmp/vision_marks.png", AsMat(shot));
      std::vector<cv::Point2d> nominal;
      for (auto p : pts) nominal.push_back({p.x, p.y});
      orv::vision::CrossResult r = orv::vision::MeasureCrosses(AsMat(shot), cal, nominal);
      auto t2 = std::chrono::steady_clock::now();
      ASSERT_TRUE(r.ok) << r.error;
      double s2 = 0, mx = 0;
      for (size_t k = 0; k < pts.size(); ++k) {
        // Truth is where the head lands the point, not the nominal position, so the head's own
        // error is not charged to the measurement. Centres are matched by index, which needs them
        // in the order of the nominal list.
        auto landed = head.Landed(pts[k].x, pts[k].y);
        auto truth = place.ToBoard(landed);
        double e = std::hypot(r.centres[k].x - truth.x, r.centres[k].y - truth.y);
        s2 += e * e;
        mx = std::max(mx, e);
      }
      std::printf("seed %d n %d render %.0f ms measure %.0f ms rms %.2f um max %.2f um\n",
                  (int)seed, n, std::chrono::duration<double, std::milli>(t1 - t0).count(),
                  std::chrono::duration<double, std::milli>(t2 - t1).count(),
                  1000 * std::sqrt(s2 / pts.size()), 1000 * mx);
    }
  }
}
}  // namespace
