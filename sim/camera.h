// The simulated overhead camera and the calibration board it is calibrated on.
//
// SimCamera is a pinhole camera of about 5 megapixels looking down at the work surface (z = 0,
// field mm, Y upwards) from a few hundred millimetres, with its own pose (a few millimetres off
// the galvo centre, a small tilt and rotation), radial lens distortion of a few percent at the
// picture's corners (k1, k2 about the principal point), about one pixel of blur and sensor noise.
// It renders a neutral Scene: burnt lines as segments of the beam's width, the paper's edges and
// the calibration board when one lies there. Pictures are 8-bit grey, rows from the top; the
// picture is a mirror of the field's (x, y-up) frame, as for any camera looking down.
//
// Lines and edges are drawn analytically (each blurred edge is an error function of its
// distance), so sub-pixel positions in the picture are exact up to the noise.
//
// Realistic effects (sim/realism.h) are off unless asked for: the camera draws those of the
// marks (width, ragged edges, rim, gaps, each line's look drawn from the effect seed and the
// line's start), the defocus towards the picture's edges and the matte-printed board; the rest
// are the vision library's (vision/sim/picture_effects.h). With no effect the pictures are the ideal
// ones, byte for byte.
//
// A seed varies the pose and the lens (0: the nominal camera); Capture draws the noise from the
// camera's own generator, so the same seed gives the same pictures. Project, Unproject and
// Render are const and may run on any thread; Capture is for one thread at a time.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <random>
#include <vector>

#include "sim/scan_head.h"

namespace orv::sim {

// An 8-bit grey picture, width * height bytes, rows from the top.
struct GrayImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// A printed chessboard of (cols + 1) x (rows + 1) squares; its cols x rows inner corners are the
// calibration points. Corner (i, j) lies at board mm ((i - (cols-1)/2) s, ((rows-1)/2 - j) s):
// row 0 at the top, each row from the left. The top-left square is black; with cols + rows odd a
// board turned by half a turn looks different, so the pattern fixes its orientation.
struct BoardLayout {
  int cols = 22;
  int rows = 19;
  double spacing = 5.0;  // mm
  double margin = 5.0;   // white card around the squares, mm

  Point2 Corner(int i, int j) const;
};

// Where the operator laid the board: board mm to surface mm is a turn by theta and a shift.
struct BoardPlacement {
  BoardLayout layout;
  double dx = 0.0, dy = 0.0;  // mm
  double theta = 0.0;         // rad
  // Lifted: the board lies tilted about its own y axis by this angle, its left edge on the
  // surface (it rests on something). 0: flat.
  double lift = 0.0;  // rad

  // For the flat board.
  Point2 ToSurface(Point2 board) const;
  Point2 ToBoard(Point2 surface) const;
  // Laid down by hand: a fraction of a millimetre and a few milliradians off, drawn from seed.
  static BoardPlacement ByHand(const BoardLayout& layout, uint64_t seed);
};

struct RectMm {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Contains(Point2 p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};

// One burnt line: consecutive points joined by straight segments, in surface mm.
using InkLine = std::vector<Point2>;

// What lies under the camera.
struct Scene {
  bool paper = true;                    // false: the bare table, no marks
  RectMm paper_rect{-60, -60, 60, 60};  // the sheet's edges
  std::vector<InkLine> lines;           // burnt on the paper
  double beam_width = 0.05;             // mm
  std::optional<BoardPlacement> board;  // lies on top of the paper
  std::optional<RectMm> cover;          // a blank sheet over part of the board
};

struct CameraParams {
  int width = 2592;
  int height = 1944;
  double focal_px = 5200.0;
  double cx = 1295.5, cy = 971.5;          // principal point, pixels
  double k1 = -0.28, k2 = 0.09;            // radial distortion in normalised coordinates
  double height_mm = 300.0;                // of the lens above the surface
  double pos_x = 3.0, pos_y = -2.0;        // mm off the galvo centre
  double tilt_x = 0.006, tilt_y = -0.004;  // rad, about the camera's x and y axes
  double rot = 0.008;                      // rad, about the optical axis
  double blur_px = 1.0;                    // Gaussian sigma
  double noise = 1.5;                      // grey levels, sigma
  // Grey levels.
  double paper_level = 205, ink_level = 45, table_level = 80;
  double board_white = 215, board_black = 30;
  // Realism (sim/realism.h): the effects the camera draws, and the seed of the marks' looks.
  unsigned effects = 0;
  uint64_t effect_seed = 1;
  double defocus_px = 0.0;        // extra blur (sigma) at the corners, growing with r^2
  double board_print_blur = 0.0;  // mm, the printed squares' own soft edge (sigma)
};

class SimCamera {
 public:
  static constexpr uint64_t kNominalSeed = 0;

  explicit SimCamera(uint64_t seed = 1);
  // The camera of seed with the realistic effects given (sim/realism.h), their looks drawn from
  // the same seed.
  SimCamera(uint64_t seed, unsigned effects);
  explicit SimCamera(const CameraParams& params, uint64_t noise_seed = 1);

  const CameraParams& Params() const { return p_; }
  // Surface mm (z = 0) to the pixel that sees it (pixel centres at whole numbers).
  Point2 Project(Point2 surface) const;
  // The surface point a pixel sees.
  Point2 Unproject(Point2 pixel) const;

  // The scene without noise.
  GrayImage Render(const Scene& scene) const;
  // Render in two steps, for a view that adds lines as they are burnt: the ink coverage of lines
  // added to *ink (sized to the picture on first use), then the picture of scene (its lines
  // ignored) with that ink on the paper.
  void AddInk(const std::vector<InkLine>& lines, double beam_width, std::vector<float>* ink) const;
  GrayImage Compose(const Scene& scene, const std::vector<float>& ink) const;
  // Adds the sensor's noise to a rendered picture, drawn from the camera's generator.
  void AddNoise(GrayImage* image);
  // Render plus noise.
  GrayImage Capture(const Scene& scene);

 private:
  void Init();
  Point2 ProjectPoint(double x, double y, double z) const;
  // The board point seen where the line of sight to surface point s meets the board's plane.
  Point2 BoardPointSeen(const BoardPlacement& board, Point2 s) const;

  // The surface point each pixel sees, computed on first use (Render is const and may run on
  // several threads: the first caller fills it under the once flag).
  const std::vector<float>& SurfaceMap() const;

  CameraParams p_;
  mutable std::once_flag map_once_;
  mutable std::vector<float> map_;  // x, y per pixel
  double r_[3][3];                  // world to camera
  double centre_[3];                // lens position, world mm
  double mm_per_px_ = 0.0;          // at the picture centre
  std::mt19937_64 rng_;
  std::vector<float> noise_table_;
};

}  // namespace orv::sim
