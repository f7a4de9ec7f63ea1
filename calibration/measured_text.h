// The verification table's shared rules, used by the dialog and the command-line tool alike: the
// nominal grid that "reset" builds, and the measured-value text file split into lines and fields
// (lines between runs of CR/LF, empty lines not counted; fields between runs of spaces, tabs are
// no separators), and the sign a measured value takes from its nominal one. Plain functions.
#pragma once

#include <string>
#include <vector>

#include "calibration/galvo_cal_record.h"

namespace orvcali {

// The n x n nominal points over the area val_size, first row at the top, each row from left to
// right, as the point table shows them (four decimals). Measured = nominal.
std::vector<tagCalPoint> ResetGrid(int n, double val_size);

struct MeasuredLine {
  int number = 0;  // 1-based line of the file, for messages
  std::wstring text;
  std::vector<std::wstring> fields;
};

// bytes in the text code page (a leading UTF-8 byte-order mark is dropped); the lines that hold
// any character.
std::vector<MeasuredLine> SplitMeasuredLines(const std::string& bytes);

// A device that reports distances without sign: a positive measured value under a negative
// nominal one takes the minus sign (both compared in single precision).
inline bool TakesNominalSign(double nominal, double measured) {
  return static_cast<float>(nominal) < 0.0f && static_cast<float>(measured) > 0.0f;
}

}  // namespace orvcali
