// Reading a measured-value file into the measured half of a stack's points through the
// verification dialog's own importer (calibration/measured_text), with the tool's messages
// ("FILE:LINE: ..."). One rule beyond the dialog's: without a table to look at, a row left
// without a measured value is an error.
#pragma once

#include <string>
#include <vector>

#include "record/galvo_cal_record.h"

namespace orvcali {

// points holds the n x n nominal points in row order; their measured values are replaced.
// label names the file in messages ("FILE:LINE: ..."). False with *error on bad input; lines
// that are skipped add a note to *warnings.
bool ImportMeasured(const std::string& label, const std::string& bytes, int n,
                    std::vector<tagCalPoint>* points, std::vector<std::string>* warnings,
                    std::string* error);

}  // namespace orvcali
