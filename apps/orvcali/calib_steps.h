// The steps of a calibration that the tool's commands share: the nominal grid as the
// verification dialog's reset builds it, and the steps before a fit (calibration/fit_steps.h),
// both shared with others; the engine's analysis of a stack, and fitting and writing with CCalAlg,
// with the tool's messages. Used from one thread.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "calibration/fit_steps.h"  // StoreStack, ReadCorrectionFile, PrepareThrough
#include "calibration/measured_text.h"  // ResetGrid, shared with the dialog
#include "engine/galvofit.h"
#include "record/galvo_cal_record.h"

namespace orvcali {

// What the engine makes of rec's stack in use (GalvoFitReport): one entry per point, row order.
// False with *error when the engine is missing or cannot fit the data.
bool AnalyseFit(const GalvoCalRecord& rec, std::vector<GalvoFitPoint>* points,
                GalvoFitSummary* summary, std::string* error);

// The engine's reason for refusing points (summary.refusal set): its own English text, or in
// another language the table's text under the engine's key with the figure, as the dialogs
// word it.
std::string RefusalText(const GalvoFitSummary& summary);

// Fits rec's stack in use with the engine and writes the correction file out. Prints the
// points the fit flags as outliers as warnings, and a summary line to summary (none when null).
// Returns 0; 2 when the engine refuses the points (the check, its figure and a hint are
// printed, nothing is written); 1 when the engine is missing, the fit fails otherwise or the
// file is not written (the message is printed; a new file that failed is not left behind).
// label names the file in messages (default: its path). noise_mm: the measuring device's
// standard deviation per axis for one reading, when known (0: unknown); the summary then says
// the smoothing was chosen for it.
int FitAndWrite(const GalvoCalRecord& rec, const std::wstring& out, std::FILE* summary,
                GalvoCalRecord* fitted = nullptr, const std::string& label = "",
                double noise_mm = 0.0);

}  // namespace orvcali
