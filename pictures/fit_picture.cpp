/*
 * Turns the plain facts of a fit into a FieldPicture; no drawing happens here. FitPicture stores
 * the word lookup in the picture first, because ThinVectors later reads it from there, and then
 * sets the heat map, the vectors and the notes. The small helpers cut the title's path and list
 * the flagged rows.
 */
#include "pictures/fit_picture.h"

#include <algorithm>
#include <cstdio>

#include "platform/numconv.h"

namespace orv::pictures {

// A path that ends in a separator gives an empty name.
std::string TitleName(const std::string& path) {
#ifdef _WIN32
  const size_t slash = path.find_last_of("/\\:");
#else
  const size_t slash = path.rfind('/');
#endif
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FlaggedRows(const std::vector<ErrorVector>& vectors, const WordLookup& words) {
  std::string list;
  for (const ErrorVector& v : vectors) {
    if (v.flagged) list += (list.empty() ? "" : ", ") + std::to_string(v.label);
  }
  return list.empty() ? Word(words, "NONE") : Word(words, "ROWS", {list});
}

void ThinVectors(int order, FieldPicture* picture) {
  std::vector<ErrorVector>& v = picture->vectors;
  // Any count other than order squared, such as the empty list of an exact fit, is left as it is
  // and gets no note.
  if (order <= kMaxArrowsPerSide || v.size() != static_cast<size_t>(order) * order) return;
  // (order - 1) / 16 rounded up: order 65 gives 79 / 16 = 4 and keeps rows 0, 4, ... 64, which are
  // 17; order 18 gives 2 and keeps 9.
  const int step = (order - 1 + kMaxArrowsPerSide - 2) / (kMaxArrowsPerSide - 1);
  std::vector<ErrorVector> kept;
  for (int i = 0; i < static_cast<int>(v.size()); ++i) {
    const bool on_grid = (i / order) % step == 0 && (i % order) % step == 0;
    if (on_grid || v[i].flagged) kept.push_back(v[i]);
  }
  v = std::move(kept);
  const std::string n = std::to_string(order);
  picture->vector_note = Word(picture->words, "THINNED", {std::to_string(step)});
}

FieldPicture FitPicture(const FitFacts& f, const WordLookup& words) {
  FieldPicture p;
  p.words = words;
  p.title = Word(words, "FIT_TITLE", {TitleName(f.file)});
  p.field_mm = f.field_mm;
  p.area_mm = f.area_mm;
  p.heat = f.correction;
  p.heat_caption = Word(words, "CORRECTION_SIZE");
  // Without residuals max_um may still be its default 0, which must not pass for an exact fit.
  const bool exact = !f.residuals.empty() && f.max_um < kExactFitUm;
  if (!exact) p.vectors = f.residuals;
  p.vector_caption = Word(words, "FIT_RESIDUAL");
  ThinVectors(f.order, &p);
  const std::string n = std::to_string(f.order);
  double correction_max = 0.0;
  // In this argument order a NaN sample compares false and is passed over; swapped, it would
  // replace the maximum.
  for (double v : f.correction.um) correction_max = std::max(correction_max, v);
  // The flagged rows are read from f.residuals, since p.vectors is empty after an exact fit.
  p.notes = {
      Word(words, "NOTE_FILE", {f.file}),
      Word(words, "NOTE_STACK", {f.section, n, std::to_string(std::max(1, f.rounds))}),
      f.through_order > 0 ? Word(words, "NOTE_THROUGH", {std::to_string(f.through_order),
                                                         std::to_string(f.through_rounds)})
                          : Word(words, "NOTE_THROUGH_NONE"),
      Word(words, "NOTE_GRID", {n, Fixed("%g", f.area_mm), Fixed("%g", f.field_mm)}),
      Word(words, "NOTE_CORRECTION", {Fixed("%.0f", correction_max)}),
      exact ? Word(words, "NOTE_EXACT")
            : Word(words, "NOTE_RESIDUAL", {Fixed("%.1f", f.rms_um), Fixed("%.1f", f.max_um)}),
      Word(words, "NOTE_FLAGGED", {FlaggedRows(f.residuals, words)}),
  };
  return p;
}

}  // namespace orv::pictures
