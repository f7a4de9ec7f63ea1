// OtherCamera: a camera drawn independently of the simulated one (sim/camera.h), to try the
// vision library on pictures it was not written against: its own lens model with non-square
// pixels, a principal point off the centre and tangential terms; its own pose; its own way of
// drawing a chessboard at any pose, marks burnt into paper (uneven width, ragged edges, gaps),
// the paper's texture, hairs, defocus, vignetting and a light gradient, photon noise and JPEG.
//
// The scene is given in surface mm (z = 0, Y upwards); the camera looks down (picture x along
// the surface's x, picture rows along -y). Truth comes from the same model: Project, and the lens
// as a BoardCalibration for writing a lens file.
//
// For tests, the bench and the studies; nothing of the vision library uses it. Immutable after
// construction; any thread. Pictures are 8-bit grey.
#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <vector>

#include "vision/camera_model.h"

namespace orv::vision::testing {

struct OtherLens {
  int width = 2448, height = 2048;
  double fx = 4210.0, fy = 4207.0;               // 0.07 % from square
  double cx = 1223.5 + 24.0, cy = 1023.5 - 18.0;  // off the picture's centre
  double k1 = -0.18, k2 = 0.25, p1 = 2.0e-4, p2 = -1.5e-4;
};

struct OtherPose {
  double height_mm = 248.4;  // lens above the surface: 59 um per pixel
  double x_mm = 1.5, y_mm = -1.0;
  double tilt_x = 0.006, tilt_y = -0.004;  // rad
  double turn = 0.005;                     // rad, about the optical axis
};

// What the picture shows beyond the ideal. Every random look is drawn from seed.
struct OtherLook {
  double defocus_px = 1.0;  // Gaussian sigma
  double vignetting = 0.25;  // share of the light lost at the picture's corners
  double gradient = 0.0;     // light across the picture, left to right (0.4: 40 %)
  double photon_gain = 0.012;  // photon noise: variance = gain x level (+ 1 grey level read noise)
  int jpeg_quality = 85;      // 0: none
  bool ragged = true;         // burnt lines: uneven width, ragged edges, gaps
  bool texture = true;        // the paper's formation (+-3 %) and fibres (+-6 %)
  uint64_t seed = 1;
  double paper = 205, ink = 45, table = 70;
};

// A burnt line: points in surface mm joined by straight segments.
using OtherLine = std::vector<cv::Point2d>;

// A hair lying on the sheet: a thin dark curve.
struct OtherHair {
  OtherLine path;
  double width_mm = 0.05;
  double darkness = 0.6;  // share of the light it takes at its core
};

// A chessboard of (cols + 1) x (rows + 1) squares with a white margin, its top-left square
// black; board mm (u, v) as BoardGrid's corners (centre at 0, v upwards). Pose: board point
// (u, v, 0) lies at world R (u, v, 0) + t (surface mm, z up). Flat on the surface: R a turn about
// z, t = (dx, dy, 0).
struct OtherBoard {
  int cols = 22, rows = 19;
  double spacing = 5.0, margin = 5.0;
  cv::Matx33d r = cv::Matx33d::eye();
  cv::Vec3d t{0, 0, 0};

  static OtherBoard Flat(int cols, int rows, double spacing, double dx, double dy, double turn);
  // Board mm to surface mm, for a board lying flat.
  cv::Point2d ToSurface(cv::Point2d board) const;
  cv::Point2d ToBoard(cv::Point2d surface) const;
};

class OtherCamera {
 public:
  OtherCamera(const OtherLens& lens = {}, const OtherPose& pose = {});

  const OtherLens& Lens() const { return lens_; }
  // The pixel (centres at whole numbers) that sees a world point (surface mm, z up).
  cv::Point2d Project(cv::Point3d world) const;
  cv::Point2d ProjectSurface(cv::Point2d surface) const { return Project({surface.x, surface.y, 0}); }
  // The lens as a calibration of views views, without a plane.
  BoardCalibration TrueLens(int views) const;
  // The lens with the true plane mapping of a board lying flat on the surface.
  BoardCalibration TrueCalibration(const OtherBoard& flat) const;

  // The board (and beyond it the table) as the camera sees it.
  cv::Mat Board(const OtherBoard& board, const OtherLook& look) const;
  // A sheet of paper over the whole view with lines burnt into it and hairs on it.
  cv::Mat Sheet(const std::vector<OtherLine>& ink, const std::vector<OtherHair>& hairs,
                const OtherLook& look) const;

  // Poses of a board held at views different angles and places under the camera, each wholly
  // in view, for a multi-view lens calibration.
  std::vector<OtherBoard> HeldBoards(int cols, int rows, double spacing, int views) const;

 private:
  // Undistorted normalised coordinates of every pixel (CV_64FC2).
  const cv::Mat& Normalised() const { return normalised_; }
  // The ray of a pixel's normalised coordinates, in the world.
  cv::Vec3d Ray(double xn, double yn) const;
  // The blur of the picture, pixels: the defocus with the pixel's own width.
  static double BlurPx(const OtherLook& look);
  // Light, noise and compression over a picture of scene levels (CV_32F, blurred already).
  cv::Mat Finish(const cv::Mat& levels, const OtherLook& look) const;

  OtherLens lens_;
  OtherPose pose_;
  cv::Matx33d world_to_camera_;
  cv::Vec3d centre_;
  cv::Mat normalised_;
};

}  // namespace orv::vision::testing
