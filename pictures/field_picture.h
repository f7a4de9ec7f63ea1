// FieldPicture: a picture of a galvo field's error. The size of a correction (or of a measured
// error) over the field as a heat map with its colour scale in µm, per-point error vectors drawn
// magnified with a scale arrow, flagged points ringed and numbered, the verification area and the
// field outlined, and a block of text lines. The same drawing serves a fit's residuals and the
// errors measured in a verification run, so that two pictures can be compared side by side.
//
// The description is plain data; the caller fills it and owns it. DrawFieldPicture draws with
// Cairo on any surface; picture_file.h turns a picture into PNG or SVG bytes, a file or pixels.
// Any thread; one cairo context per call.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pictures/picture_words.h"

typedef struct _cairo cairo_t;

namespace orv::pictures {

// One point of the field with its error.
struct ErrorVector {
  double x = 0.0, y = 0.0;    // where the point lies, field mm (centre (0, 0), Y upwards)
  double dx = 0.0, dy = 0.0;  // its error, mm: drawn from (x, y) magnified
  bool flagged = false;       // ringed in red: far off its neighbours, most likely a typo
  int label = 0;              // the number written beside a flagged point (a table row); 0: none
};

// Sizes in µm sampled on a regular grid spanning [x0, x1] x [y0, y1] mm, row 0 at y1 (the top),
// samples on the rectangle's edges; drawn smoothly interpolated between the samples.
struct SizeGrid {
  int cols = 0, rows = 0;
  double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
  std::vector<double> um;  // rows x cols, row by row

  bool Empty() const { return cols < 2 || rows < 2 || um.size() != size_t(cols) * rows; }
};

// size_um(x, y) sampled on samples x samples points spanning the square field of side field_mm.
SizeGrid SampleField(double field_mm, int samples,
                     const std::function<double(double, double)>& size_um);

struct FieldPicture {
  std::string title;                 // first line, large
  double field_mm = 100.0;           // side of the square field, centred on (0, 0)
  double area_mm = 0.0;              // side of the verification area; 0: not outlined
  SizeGrid heat;                     // may be empty: then the field is drawn plain
  std::string heat_caption;          // above the colour scale, e.g. "correction size (µm)"
  double heat_max_um = 0.0;          // top of the colour scale; 0: a round value above the data
  std::vector<ErrorVector> vectors;  // may be empty
  std::string vector_caption;        // beside the scale arrow, e.g. "fit residual"
  std::string vector_note;           // under the scale arrow, e.g. which points carry arrows
  std::vector<std::string> notes;    // the text block, one line each (UTF-8)
  WordLookup words;                  // the legend's words in the caller's language; empty: English
};

// The colour scale's top as drawn: heat_max_um when set, else the data's maximum inside the area
// rounded up by RoundUpScale (1 µm at least).
double ScaleTopUm(const FieldPicture& picture);
// The vectors' magnification as drawn: a round factor (1, 2 or 5 times a power of ten) that makes
// the largest vector about as long as the points' spacing, at most 10000; 1 without vectors.
// With heat_max_um set, a vector of that size is the one made that long instead, so that one
// fixed scale gives two pictures of the same grid one colour scale and one arrow factor.
double Magnification(const FieldPicture& picture);

// Where the map of the field lies in a picture drawn at width x height, and how field mm map onto
// it (page units, y downwards).
struct MapLayout {
  double left = 0, top = 0, side = 0;  // the square the map fills
  double half_mm = 50;                 // half the side of the field square shown, mm
  double X(double x_mm) const { return left + (x_mm + half_mm) / (2 * half_mm) * side; }
  double Y(double y_mm) const { return top + (half_mm - y_mm) / (2 * half_mm) * side; }
  double Len(double mm) const { return mm / (2 * half_mm) * side; }
};
MapLayout LayoutOf(const FieldPicture& picture, double width, double height);

// The vectors alone, magnified, over a map laid out as m, for overlays on other drawings: arrows
// filled with fill_rgb (0xRRGGBB; white reads on the colour scale) with a dark edge, flagged ones
// red and ringed; a vector drawn longer than longest_mm of the map is shortened to it (amber).
// Returns whether any was shortened (flagged ones included).
bool DrawErrorVectors(cairo_t* cr, const std::vector<ErrorVector>& vectors, const MapLayout& m,
                      double magnification, double longest_mm, uint32_t fill_rgb = 0xffffff);

// A note of the text block in lines that fit width in cr's font: broken at spaces, and between
// the characters of Chinese (which has no spaces); a word wider than width (a file's path) cut in
// its middle with "…". Lines after the first are indented by two spaces.
std::vector<std::string> WrapNote(cairo_t* cr, const std::string& note, double width);

// Draws the picture over the rectangle (0, 0, width, height) of cr's user space (pixels for an
// image surface, points for SVG). Leaves cr's state as it found it.
void DrawFieldPicture(cairo_t* cr, const FieldPicture& picture, double width, double height);

}  // namespace orv::pictures
