// Measures cross marks in a camera picture: each cross is looked for near its nominal position,
// and its centre is measured from the cross's own lines (the centre line of each arm, from the
// darkness profile across it), in board millimetres through the board calibration.
//
// A cross is found by its four half-arms: a place counts only as strong as its weakest half-arm,
// so a straight line passing by (an orientation glyph, a ring) is not taken for a cross; the
// search measures darkness against the paper around each place, so a smudge, a shadow or
// uneven light is no cross either. Each arm's centre line is the line through the centres of
// its slices, those that disagree with the rest (a speck or a fibre beside the arm) left out. A mark
// is refused, and with it the whole measurement, when it is missing or faint, when a second cross
// lies near it (doubled, ambiguous), when its arms are smeared or do not meet, when the halves of
// an arm disagree beyond the sheet's own scatter (a hair or a smudge across it), or when it lies
// off the picture. Nothing is ever guessed.
//
// Plain function; any thread. The marks are measured on threads of their own (CrossSearch).
#pragma once

#include <functional>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "vision/camera_model.h"
#include "vision/vision_api.h"

namespace orv::vision {

struct CrossSearch {
  double cross_size = 4.0;  // mm, length of each arm
  double reach = 2.0;       // mm, how far from its nominal position a cross may lie
  double step = 0.02;       // mm, sampling of the rectified patch
  // Threads the marks are spread over; 0: one per core allowed.
  int threads = 0;
  // Give a picture up once most of a spread sample of its marks fail (a picture of something
  // else): the result names only the marks looked at. False: every mark is looked at.
  bool give_up = true;
  // Called as marks are done (done of total), from the measuring threads, one call at a time.
  std::function<void(size_t done, size_t total)> progress;
  // Board mm, where they were meant to land: lines of the figure that are no mark (its
  // orientation glyph, OrientationGlyph). A second cross seen on them is that line's corner or
  // band beside a neighbour's arm, not a second mark.
  std::vector<std::vector<cv::Point2d>> not_marks;
};

// The centre line of the L-shaped orientation glyph the camera figures carry beside their marks
// (the figures of dialogs/common/figures.h): over an area of side `area`, the L's corner at
// (area / 4, area / 4 - arm), its arms `arm` long, up and to the right. Its strokes lie within
// 0.2 mm of this line. On the densest grids its corner falls beside a mark.
ORVVISION_API std::vector<cv::Point2d> OrientationGlyph(double area, double arm);

// Why a mark was refused.
enum class MarkFault {
  kOffPicture,
  kNotFound,
  kDoubled,
  kArmMissing,
  kSmeared,
  kArmsApart,
  kFaint,
  kCrossed,  // its arms' halves disagree beyond the sheet's own scatter: a hair, a smudge
};

struct RefusedMark {
  size_t index = 0;  // in the order of the nominal points
  MarkFault fault = MarkFault::kNotFound;
};

struct CrossResult {
  bool ok = false;
  std::string error;                 // the first mark refused and why
  std::vector<RefusedMark> refused;  // every mark refused, by index (all are looked at)
  std::vector<cv::Point2d> centres;  // board mm, in the order of the nominal points
  std::vector<double> strength;      // of each mark found, for diagnostics
  // mm: the standard deviation per axis of one centre, as the marks' own arms show it: each
  // centre is the mean of two half-arm centre lines, whose disagreement beyond the marks' common
  // one (a rotated figure) is twice the centre's noise; robust over the marks. 0 with fewer
  // than 3 marks.
  double spread = 0.0;
  // mm, per axis (x, then y): how far a mark's halves could disagree with the sheet's common
  // pattern and pass (with 5 marks measured or more; 0 otherwise). A disturbance of one half
  // moves the centre by half of what it moves the half, so it moves an accepted centre by at
  // most half of this on that axis.
  double crossed_bound[2] = {0.0, 0.0};
  size_t tried = 0;       // marks looked at: all, unless given up
  bool given_up = false;  // most of a sample failed; the rest were not looked at
};

// mm: how far apart the marks of the camera figure must lie for each to be measured alone: the
// neighbours' rings (radius cross_size + 0.2 mm, centred 0.1 mm off their crosses) stay clear of
// every place this mark's search looks at (its reach, and the half-arm boxes reaching
// cross_size / 2 beyond it). 8.3 mm for crosses of 4 mm within 2 mm.
ORVVISION_API double MinMarkSpacing(const CrossSearch& search);

// The fault as error words it ("no mark found").
ORVVISION_API const char* MarkFaultText(MarkFault fault);
// The key of the language tables that words the fault for the operator ("IDS_CLI_MARK_...").
ORVVISION_API const char* MarkFaultKey(MarkFault fault);

// gray: the picture (8-bit); nominal: board mm. ok only when every mark was measured.
ORVVISION_API CrossResult MeasureCrosses(const cv::Mat& gray, const BoardCalibration& cal,
                                       const std::vector<cv::Point2d>& nominal,
                                       const CrossSearch& search = {});

}  // namespace orv::vision
