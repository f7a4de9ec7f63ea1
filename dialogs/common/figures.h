// The test figures the calibration dialogs mark, as lists of polylines in field mm (centre (0, 0),
// Y upwards): one tagPathData per polyline, its integers 0 and 1. Each coordinate is computed in
// double precision and stored as a float. Plain functions of their inputs; any thread.
#pragma once

#include <vector>

#include "hostapi/mark_mgr.h"

namespace orvcali {

// The whole work field of size s: both axes, the field's square, and the orientation tick
// (8, -8) to (8, 16), which does not scale with the field.
std::vector<tagPathData> MaxFigure(double work_size);

// The axes of the field w, the four edges of the square of size v overshooting its corners by
// mark_size / 2 (lines cross at the nine points of a 3 x 3 grid), the orientation tick and the
// corner triangle near the top-left corner.
std::vector<tagPathData> NinePointRect(double field_size, double val_size, double mark_size);

// The axes and both diagonals of the field w, then nested squares from the whole field inwards,
// each step smaller on every side (step: the square spacing, at most 5 mm). Nothing nested for a
// step of 0 or less.
std::vector<tagPathData> VerificationFigure(double field_size, float square_step);

// The correction points of an n x n grid over the area v: two ticks beside the area, a centre
// star, then per point a horizontal and a vertical line of length mark_size, rows from the top,
// each row from the left. 6 + 2 n^2 polylines.
std::vector<tagPathData> CorrectionPoints(int n, double val_size, double mark_size);

// The six orientation polylines of the correction points: a tick left and one right of the area
// v, then a four-line star of size mark_size at the centre.
std::vector<tagPathData> TicksAndStar(double val_size, double mark_size);

// The camera figures of the CCD galvo form. M (mark_size) is kept in single precision: M / 2 and
// 2 M are formed in float, the remaining sums in double.
//
// One camera mark at (x, y), seven polylines: three horizontal lines of length M at y, y + 0.1
// and y - 0.1, three vertical ones at x, x + 0.1 and x - 0.1, then one polyline of three rings
// of radius M, M + 0.1 and M + 0.2 (73 points each, 0 to 360 degrees in 5-degree steps) centred
// at (x - 0.1, y) in float: the cross, not the rings, marks the point.
void AppendCameraMark(std::vector<tagPathData>& paths, double x, double y, float mark_size);

// The L-shaped orientation glyph at q = v / 4 with arm length l: strokes 3 (offsets 0, -0.1,
// +0.1) or 5 (0, -0.1, -0.2, +0.1, +0.2), each (q+d, q+l), (q+d, q+d-l), (q-d+l, q+d-l).
std::vector<tagPathData> CameraGlyph(double val_size, float arm, int strokes);

// The camera's correction points of an n x n grid over v: with the camera off first the ticks
// and the star, then a camera mark per point (rows from the top, each from the left), then the
// five-stroke glyph with arm 2 M. 7 n^2 + 5 polylines, 6 more with the camera off.
std::vector<tagPathData> CameraCorrectionPoints(int n, double val_size, float mark_size,
                                                bool camera_on);

// The nine-point pattern of the camera-to-field calibration: a 3 x 3 grid of camera marks with
// step v / 2 and the three-stroke glyph with arm M. 66 polylines.
std::vector<tagPathData> CameraNinePoints(double val_size, float mark_size);

}  // namespace orvcali
