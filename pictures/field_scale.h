// The measures the drawing of a field picture takes from the picture's data (field_picture.cpp):
// the largest size the colour scale must show, the longest vector the arrows are scaled for and
// the points' spacing. No Cairo; the public measures (ScaleTopUm, Magnification, LayoutOf) are
// in field_picture.h. Pure functions; any thread.
#pragma once

#include "pictures/field_picture.h"

namespace orv::pictures {

// Of the heat samples inside the area when it holds any, else of all; *overall: of all.
double HeatReference(const FieldPicture& p, double* overall);
// Of the vectors inside the area when it holds any, else of all; flagged ones do not count unless
// all are flagged.
double MaxVector(const FieldPicture& p);
// The typical distance between neighbouring points, mm.
double Spacing(const FieldPicture& p);

}  // namespace orv::pictures
