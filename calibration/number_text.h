// Numbers as the stored text of keyed files: "%d", "%e" and "%.6f" of C printf, produced with
// std::to_chars so that the text never depends on the process locale (a host that switches to a
// locale with a decimal comma still writes files that read back). Thread-safe.
#pragma once

#include <string>

std::wstring IntText(int value);       // "%d"
std::wstring ExpText(double value);    // "%e": 1.000000e+02
std::wstring FixedText(double value);  // "%.6f" (also "%03.6f", whose width never pads)
// The same, appended to *text (no temporary strings in loops over thousands of values).
void AppendIntText(int value, std::wstring* text);
void AppendFixedText(double value, std::wstring* text);
