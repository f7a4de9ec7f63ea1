// The picture of a fit, as the command-line report and the verification dialog show it: the
// correction's size over the field as the heat map, each point's residual (measured against
// where the fitted field puts it) as the vectors, and the text block naming the file, the stack,
// the grid, the residuals and the flagged points. Plain function; any thread.
#pragma once

#include <string>
#include <vector>

#include "pictures/field_picture.h"

namespace orv::pictures {

struct FitFacts {
  std::string file;     // the correction file, as the user named it
  std::string section;  // the stack's section ("Cal9")
  int order = 0;        // points per side
  int rounds = 1;       // measuring rounds in the stack
  // The correction the measured values are taken as marked through: its points per side and
  // rounds; 0: marked without correction.
  int through_order = 0, through_rounds = 0;
  double field_mm = 0.0, area_mm = 0.0;
  SizeGrid correction;                 // the correction's size, um
  std::vector<ErrorVector> residuals;  // per point, row order; flagged ones carry their row
  double rms_um = 0.0, max_um = 0.0;   // of the residuals, as the engine reports them
};

// A fit whose largest residual lies below this (µm) passes through every point (a 3 x 3 grid has
// no more points than the correction has terms): the picture says so and draws no residuals.
constexpr double kExactFitUm = 0.01;

// words: the picture's words in the caller's language (empty: English); the picture keeps them.
FieldPicture FitPicture(const FitFacts& facts, const WordLookup& words = {});

// Keeps the vectors of an order x order grid (row order) on every k-th row and column, k the
// smallest step that leaves at most kMaxArrowsPerSide a side, flagged ones always; sets
// picture->vector_note to say so. Nothing changes for a grid that small.
constexpr int kMaxArrowsPerSide = 17;
void ThinVectors(int order, FieldPicture* picture);

// The file's name in a picture's title: path without its folders ('/', and on Windows '\\' and
// a drive's ':' too).
std::string TitleName(const std::string& path);

// "rows 3, 41" for the flagged vectors' labels, or "none".
std::string FlaggedRows(const std::vector<ErrorVector>& vectors, const WordLookup& words = {});

}  // namespace orv::pictures
