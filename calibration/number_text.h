// Numbers as the stored text of keyed files: "%d", "%e" and "%.6f" of C printf, produced with
// std::to_chars so that the text never depends on the process locale (a host that switches to a
// locale with a decimal comma still writes files that read back). Thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "calibration/calibration_api.h"

namespace orv {

ORV_CALIBRATION_API std::wstring IntText(int value);       // "%d"
ORV_CALIBRATION_API std::wstring ExpText(double value);    // "%e": 1.000000e+02
ORV_CALIBRATION_API std::wstring FixedText(double value);  // "%.6f" (also "%03.6f", whose width never pads)
// "%.6f" of value written at out, which has room for kFixedCharsMax characters; returns the end.
// The characters of FixedText; a value below 2^40 in size is formatted in integer arithmetic,
// several times faster than to_chars (a million mapped points a second depend on it).
inline constexpr int kFixedCharsMax = 400;  // the largest double has 309 digits before the point
ORV_CALIBRATION_API char* WriteFixedChars(double value, char* out);
// The same, appended to *text (no temporary strings in loops over thousands of values).
ORV_CALIBRATION_API void AppendIntText(int value, std::wstring* text);
ORV_CALIBRATION_API void AppendFixedText(double value, std::wstring* text);

// A number as the operator gives it (a measured value, a table cell, a figure on the command
// line): the whole text is one decimal number, an optional sign, digits with at most one decimal
// point, an optional exponent ("-40.012", "+1.5e-3", ".5"). Blanks, a trailing letter, hexadecimal,
// "inf" and "nan" make it no number, as does a value beyond the double range. Read in the C locale
// whatever the process locale is. nullopt when the text is no number.
ORV_CALIBRATION_API std::optional<double> ParseNumberText(std::string_view text);
ORV_CALIBRATION_API std::optional<double> ParseNumberText(std::wstring_view text);
// A plain decimal number ("-40.0125": an optional sign, at most 19 digits with at most one
// decimal point, at most 22 decimals, and no more than 2^53 without its point) read as m / 10^k,
// which is the correctly rounded value from_chars and the C runtime's readers give; false for any
// other text, which the caller then reads its own way. Several times faster than a full reading.
ORV_CALIBRATION_API bool ParsePlainDecimal(std::string_view text, double* value);
ORV_CALIBRATION_API bool ParsePlainDecimal(std::wstring_view text, double* value);
// The values of a text that is exactly count such numbers, each followed by one space but the
// last ("-40.000000 -40.000000 -39.987400 -40.012500", a correction file's point); false for any
// other text (more blanks, other numbers), which the caller then splits and reads its own way.
ORV_CALIBRATION_API bool ParsePlainNumbers(std::string_view text, int count, double* values);
// True when text would be such a number with its one comma read as a decimal point ("1,5",
// "-40,012"): the decimal comma of many locales, which messages name rather than call the text
// no number.
ORV_CALIBRATION_API bool HasDecimalComma(std::wstring_view text);

}  // namespace orv
