// The camera's calibration on a chessboard: finding the board in a picture, fitting the lens
// (intrinsics and distortion) over one or more views, and, for one view of a board lying on the
// work surface, the mapping between picture pixels and surface millimetres in the board's frame.
//
// Board corner (i, j) lies at board mm ((i - (cols-1)/2) s, ((rows-1)/2 - j) s): the board's
// centre is the origin, Y upwards, row 0 at the top. The board's top-left square is black and
// cols + rows is odd, so the corner order found in a picture is made unambiguous (see FindBoard).
// The board is the reference of the field: the operator lays it under the galvo and the
// calibrated field follows it.
//
// Plain functions and a value type; any thread.
#pragma once

#include <cstdint>

#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "platform/fault.h"
#include "vision/vision_api.h"

namespace orv::vision {

struct BoardGrid {
  int cols = 22;         // inner corners per row
  int rows = 19;         // rows of inner corners
  double spacing = 5.0;  // mm

  cv::Point2d Corner(int i, int j) const {
    return {(i - (cols - 1) / 2.0) * spacing, ((rows - 1) / 2.0 - j) * spacing};
  }
};

struct ORVVISION_API BoardCalibration {
  cv::Size image_size;
  cv::Matx33d camera = cv::Matx33d::eye();  // fx, fy, cx, cy
  cv::Vec<double, 5> dist;                  // k1, k2, p1, p2, k3
  double rms_px = 0.0;                      // reprojection error over all views
  int views = 0;
  // Single view on the surface: undistorted normalised coordinates to board mm.
  bool has_plane = false;
  cv::Matx33d plane = cv::Matx33d::eye();
  double plane_rms_mm = 0.0;  // residual of the corners through the mapping
  double coverage = 0.0;      // share of the picture inside the corners' hull
  double turn_rad = 0.0;      // the board's turn against the picture's rows
  // Angle between the board's plane and the picture's plane, from the board's pose through the
  // lens: measured with a lens of several views; with one view only as its fit sees it (that
  // fit cannot tell a tilt from a principal point off the centre or non-square pixels).
  double tilt_rad = 0.0;

  cv::Point2d Undistort(cv::Point2d pixel) const;     // to normalised coordinates
  cv::Point2d Distort(cv::Point2d normalised) const;  // to pixels
  // Only with has_plane.
  cv::Point2d PixelToSurface(cv::Point2d pixel) const;
  cv::Point2d SurfaceToPixel(cv::Point2d mm) const;
  // Only with has_plane: how the board's distance from the camera changes across it, per mm of
  // the board (the plane mapping's perspective row). It does not depend on the lens's
  // intrinsics: a board lying at an angle theta to the picture at distance Z gives tan(theta)/Z,
  // whatever the focal length and the principal point, so even one view measures it.
  double Slant() const;
  // A lens from a calibration over several views (camera calibrate, or a board stage that kept
  // one): its intrinsics are measured, not assumed.
  bool MultiViewLens() const { return views >= 2; }
};

// Finds the board's cols x rows inner corners to sub-pixel precision, in board order (row 0 at
// the board's top, each row from its left), whatever way the detector listed them: the picture is
// taken to be a mirror of the surface, as for a camera looking down, and the black top-left
// square settles the half turn. False when the whole board is not found.
ORVVISION_API bool FindBoard(const cv::Mat& gray, const BoardGrid& grid,
                           std::vector<cv::Point2f>* corners);

// Whether the board FindBoard found (corners, in board order) is part of a larger one: a further
// line of corners, with the contrast of the board's own, lies one step beyond one of its sides
// (the board asked for is smaller than the one photographed). The side as a fault to word
// (IDS_CAM_BEYOND_BOTTOM: "below the last row"), or no fault when none.
ORVVISION_API orv::Fault BoardExtends(const cv::Mat& gray, const BoardGrid& grid,
                                      const std::vector<cv::Point2f>& corners);

// The pixels FindBoard searches for a picture of size (a large picture is searched on a reduced
// copy): what its working memory grows with, about 200 bytes a pixel with the detector's
// sub-pixel accuracy (CALIB_CB_ACCURACY), which searches an upsampled copy.
ORVVISION_API int64_t BoardSearchPixels(cv::Size size);

// A quick look whether a board lies in the picture (on a reduced copy).
ORVVISION_API bool BoardVisible(const cv::Mat& gray, const BoardGrid& grid);

// Fits the lens over the views (each a full corner list of FindBoard). Several views: the full
// model (k1, k2, p1, p2, k3). One view: the principal point at the picture's centre, square
// pixels, k1 and k2 only, which one flat view determines; then the plane mapping. False with an
// error text when the fit fails.
ORVVISION_API bool CalibrateBoard(const std::vector<std::vector<cv::Point2f>>& views,
                                const BoardGrid& grid, cv::Size image_size, BoardCalibration* out,
                                std::string* error);

// The board's pose and plane from one view of it lying flat, through a lens that is kept as it
// is (lens: a multi-view calibration, has_plane or not): the plane mapping as CalibrateBoard
// makes it, with the board's tilt against the picture measured from its pose. The result keeps
// the lens's figures (rms_px and views are the lens's). False with an error text when the board
// fits the lens worse than kMaxLensRmsPx (a lens of another camera, or one refocused since).
ORVVISION_API bool FitPlane(const std::vector<cv::Point2f>& corners, const BoardGrid& grid,
                            const BoardCalibration& lens, BoardCalibration* out,
                            std::string* error);

// Why the lens figures are not those of a real camera, or empty: the reprojection error above
// kMaxLensRmsPx, the principal point outside the middle half of the picture, fx and fy not
// positive or more than twice apart, or a distortion figure beyond |k1| 10, |k2| 100, |k3| 1000,
// |p1|, |p2| 0.1 (a board of another size than the one given fits to such figures). One gate for
// the vision service and for every command that calibrates.
inline constexpr double kMaxLensRmsPx = 0.5;
ORVVISION_API std::string LensProblem(const BoardCalibration& cal);

// Why a calibration read back from its file is not one the service can have made, or empty:
// every figure finite and in its range (picture 1..65535 pixels a side, fx and fy 1..1e6 pixels,
// principal point inside the picture, the distortion as LensProblem, rms 0..10 px, plane rms
// 0..1 mm, coverage 0..1, turn within half a turn, tilt 0..90 degrees), and a plane mapping
// that takes every pixel of the picture within 10 m of the origin.
ORVVISION_API std::string SavedCalibrationProblem(const BoardCalibration& cal);

// The calibration as text (OpenCV's YAML), and back. Parse refuses a text that is not a complete,
// sound calibration (error says why: its shape, a key missing, a figure out of range); it never
// throws.
ORVVISION_API std::string SerializeCalibration(const BoardCalibration& cal);
ORVVISION_API bool ParseCalibration(const std::string& text, BoardCalibration* out,
                                  std::string* error);

}  // namespace orv::vision
