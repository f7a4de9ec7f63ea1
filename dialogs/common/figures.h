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

}  // namespace orvcali
