// Reading a measured-value file into the measured half of a stack's points, by the rules of the
// verification dialog's import: lines split at runs of CR/LF, fields at spaces; "X Y" fills the
// next row, "N X Y" row N (N <= 0 or no number: the line is skipped); the line count must lie
// between n x n and n x n + 2; a positive measured value under a negative nominal one takes its
// sign. Stricter than the dialog where a typo would pass silently: a value that is no number, or
// a row left without a measured value, is an error.
#pragma once

#include <string>
#include <vector>

#include "calibration/galvo_cal_record.h"

namespace orvcali {

// points holds the n x n nominal points in row order; their measured values are replaced.
// label names the file in messages ("FILE:LINE: ..."). False with *error on bad input; lines
// that are skipped add a note to *warnings.
bool ImportMeasured(const std::string& label, const std::string& bytes, int n,
                    std::vector<tagCalPoint>* points, std::vector<std::string>* warnings,
                    std::string* error);

}  // namespace orvcali
