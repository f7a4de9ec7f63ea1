/*
 * Finds the text of a picture word and fills in its arguments. Word asks the caller's lookup
 * first, falls back to the English table when that yields nothing, and passes either text through
 * Fill. The table is constant and nothing is kept between calls.
 */
#include "pictures/picture_words.h"

#include <cstring>
#include <vector>


namespace orv::pictures {
namespace {

struct Entry {
  const char* name;
  const char* english;
};

// A placeholder's number is the argument's position at the call: FitPicture passes rms then max
// for NOTE_RESIDUAL. Another language's text may move %1 and %2 about but must keep their numbers.
constexpr Entry kWords[] = {
    {"FONT", "sans-serif"},
    {"X_AXIS", "x (mm)"},
    {"Y_AXIS", "y (mm)"},
    {"SIZE", "size (µm)"},
    {"ERROR", "error"},
    {"BEYOND_AREA", "up to %1 µm beyond the area"},
    {"FIELD", "field %1 mm"},
    {"AREA", "area %1 mm"},
    {"FLAGGED", "flagged point (row)"},
    {"SHORTENED", "beyond the scale, shortened"},
    {"THINNED", "arrows: 1 point in %1 per row and column"},
    {"FIT_TITLE", "Correction and fit residuals: %1"},
    {"CORRECTION_SIZE", "correction size (µm)"},
    {"FIT_RESIDUAL", "fit residual"},
    {"NOTE_FILE", "file: %1"},
    {"NOTE_STACK", "stack: %1, %2 x %2 points, round %3"},
    {"NOTE_THROUGH", "values taken as marked through the %1 x %1 correction (rounds: %2)"},
    {"NOTE_THROUGH_NONE", "values taken as marked without correction"},
    {"NOTE_GRID", "grid: %1 x %1, area %2 mm, field %3 mm"},
    {"NOTE_CORRECTION", "correction: up to %1 µm"},
    {"NOTE_EXACT", "fit residual: none (an exact fit)"},
    {"NOTE_RESIDUAL", "fit residual: rms %1 µm, max %2 µm"},
    {"NOTE_FLAGGED", "flagged points: %1"},
    {"ROWS", "rows %1"},
    {"NONE", "none"},
    {"MEASURED_TITLE", "Errors measured through %1"},
    {"LANDING_ERROR", "landing error (µm)"},
    {"MEASURED_ERROR", "measured error"},
    {"NOTE_MEASURED", "measured: %1"},
    {"NOTE_MEASURED_ERROR", "measured error: rms %1 µm, max %2 µm"},
    {"NOTE_LEFT_OUT", "  (flagged points left out)"},
    {"VERIFY_TITLE", "Errors measured through %1 (simulated head)"},
    {"ERROR_SIZE", "error size (µm)"},
    {"LANDING", "landing error"},
    {"NOTE_MARKS", "marks: %1 x %1 over the field, seed %2"},
    {"NOTE_AREA_ERROR", "in the area: rms %1 µm, max %2 µm"},
    {"NOTE_FIELD_ERROR", "whole field: rms %1 µm, max %2 µm"},
};

// Goes over the text once, so a "%1" inside a value, say a file name, is not filled in turn. A
// placeholder may recur: "%2 x %2" with "9" second gives "9 x 9". Only one digit is read, so "%10"
// is %1 followed by a 0.
std::string Fill(const std::string& text, std::initializer_list<std::string> args) {
  const std::vector<std::string> values(args);
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
      const size_t n = static_cast<size_t>(text[i + 1] - '1');
      // A placeholder without an argument stays in the text as written, as does a lone '%'.
      if (n < values.size()) {
        out += values[n];
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace

std::string Word(const WordLookup& lookup, const char* name,
                 std::initializer_list<std::string> args) {
  std::string text;
  // Calling an empty std::function would throw, so the lookup is tested first.
  if (lookup) text = lookup(std::string("IDS_PIC_") + name);
  // An empty answer counts as no translation. A name that the table lacks too gives an empty
  // string, not an error.
  if (text.empty()) {
    for (const Entry& e : kWords) {
      if (std::strcmp(e.name, name) == 0) text = e.english;
    }
  }
  return Fill(text, args);
}

std::vector<std::string> WordNames() {
  std::vector<std::string> names;
  for (const Entry& e : kWords) names.push_back(e.name);
  return names;
}

}  // namespace orv::pictures
