// WorkSurface: the sheet in the simulated laser's field. It keeps every burnt line (in landed
// field mm, Y upwards) with the number of the run that made it, until "new sheet" clears it, and
// draws it (antialiased, with Cairo) as an RGBA image of any window and scale or as SVG text. It
// also keeps the landing errors of the last run, which a view may draw over the marks magnified.
// Thread-safe: the marking thread adds lines while a view renders; Version() tells a view that
// something changed. A build without Cairo keeps the lines but draws no images:
// Render gives an empty image, EncodePng no bytes.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "hostapi/orvbase_api.h"

namespace orv::host {

struct PointMm {
  double x = 0.0;
  double y = 0.0;
};

// One burnt line: the landed points of one polyline in the order the beam passed them.
struct BurntLine {
  int run = 0;
  std::vector<PointMm> points;
};

// An RGBA image, 4 bytes a pixel, rows from the top.
struct ORVBASE_API RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  uint32_t Pixel(int x, int y) const;  // 0xRRGGBBAA; 0 outside
};

// Where a commanded point of a run should have landed (its field position before the correction)
// and where the beam put it, without the marks' jitter.
struct LandingError {
  PointMm nominal;
  PointMm landed;
};

// One polyline of a run as commanded (field mm, before the correction) with where each vertex
// landed, for MarkLandingErrors.
struct LandedLine {
  std::vector<PointMm> nominal;
  std::vector<PointMm> landed;  // as many as nominal
};

// The landing errors of a run, one per mark: lines lying within kMarkGapMm of each other form a
// mark, and a mark no wider than kMarkSizeMm (a cross, a camera target with its rings) gives one
// error at its centre (the middle of its extent, the mean error of its vertices). A larger
// figure (a square over the field, a scale line) keeps one error per vertex.
constexpr double kMarkGapMm = 0.5;
constexpr double kMarkSizeMm = 12.0;
ORVBASE_API std::vector<LandingError> MarkLandingErrors(const std::vector<LandedLine>& lines);

// What part of the field an image shows: the window [x0, x1] x [y0, y1] in mm at px_per_mm, and
// what is drawn over the marks.
struct SurfaceView {
  double x0 = -50.0, y0 = -50.0, x1 = 50.0, y1 = 50.0;
  double px_per_mm = 4.0;
  bool scale_bar = false;      // a bar of a round length in mm, bottom left
  bool error_overlay = false;  // the last run's landing errors, magnified, with their scale
  double field_mm = 0.0;       // side of the field centred on (0, 0), for the overlay's legend,
                               // which keeps inside it and clear of its outline; 0: the window
  // The overlay in the frame a camera road's correction is made in: the errors less the rotation
  // and offset that carry the nominal points best onto the landed ones, which Render finds and
  // puts below for the legend. Else against the galvo's axes.
  bool board_frame = false;
  double board_dx_mm = 0.0, board_dy_mm = 0.0, board_turn_mrad = 0.0;
};

class ORVBASE_API WorkSurface {
 public:
  WorkSurface() = default;
  WorkSurface(const WorkSurface&) = delete;
  WorkSurface& operator=(const WorkSurface&) = delete;

  // Adds a burnt line of run; lines of fewer than two points are kept as dots.
  void Burn(int run, std::vector<PointMm> points);
  // Removes every mark and the landing errors ("new sheet").
  void Clear();
  // The landing errors of run, replacing those of an earlier run.
  void SetLandingErrors(int run, std::vector<LandingError> errors);
  // The errors last set (empty after Clear); *run (when given) gets their run.
  std::vector<LandingError> LastLandingErrors(int* run = nullptr) const;

  std::vector<BurntLine> Lines() const;
  std::vector<BurntLine> LinesOfRun(int run) const;
  size_t LineCount() const;
  // Grows by one at every change.
  uint64_t Version() const;

  // The window drawn on a white sheet, marks dark and antialiased, the beam 0.05 mm wide (at
  // least a pixel); the field centre cross-hair is not drawn. Empty for a window of no pixels or
  // more than 16384 a side.
  RgbaImage Render(const SurfaceView& view) const;
  // The whole sheet as SVG, in mm, Y upwards as in the field; window as given.
  std::string ToSvg(const SurfaceView& view) const;

 private:
  mutable std::mutex mu_;
  std::vector<BurntLine> lines_;
  std::vector<LandingError> errors_;
  int errors_run_ = 0;
  uint64_t version_ = 0;
};

// Writes image as a PNG file (8-bit RGBA) through a temporary file renamed into place; false when
// the file cannot be written (nothing is left behind then).
ORVBASE_API bool WritePng(const RgbaImage& image, const std::wstring& path);
// The PNG bytes of image; empty when it cannot be encoded.
ORVBASE_API std::string EncodePng(const RgbaImage& image);

}  // namespace orv::host
