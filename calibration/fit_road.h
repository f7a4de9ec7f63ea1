// The one road from measured points to a correction file, shared by CCalAlg::saveCalData, the
// dialogs' save (dialogs/common/cor_save) and the tool's fit: the engine's report on the stack in
// use (each point's residual, the summary, the reason for a refusal), the fit, and the write of
// the fitted record through the marking manager's store of the file. Call it from the thread
// that owns the CCalAlg.
#pragma once

#include <string>
#include <vector>

#include "calibration/cal_alg.h"
#include "calibration/calibration_api.h"
#include "engine/galvofit.h"
#include "platform/cstring.h"
#include "platform/fault.h"
#include "platform/written_kind.h"

class CBaseMarkMgr;

namespace orv {

// How the road runs. Further figures for the fit belong here.
struct FitOptions {
  // Ask the engine's report before the fit; without it the fit is tried blind, as
  // CCalAlg::saveCalData always has.
  bool report = true;
  // mm: the measuring device's standard deviation per axis for one reading of a mark, when it
  // is known; 0: unknown. The engine then chooses the smoothing by unbiased risk with it (and
  // divides it down itself when it averages rounds). An engine without the entries that take it
  // fits as without; FitOutcome::summary.criterion says which way was taken.
  double noise_mm = 0.0;
};

// What became of one run of the road.
struct FitOutcome {
  bool engine = false;  // the engine and its "getCalibCoefs" were found
  // The report ran (the engine has "GalvoFitReport"); report_count is its result, the number of
  // points of the stack, or -1 when the engine could not fit them at all.
  bool reported = false;
  int report_count = 0;
  std::vector<GalvoFitPoint> points;  // row order, as far as the engine could fit them
  GalvoFitSummary summary{};          // summary.refusal says why the engine refuses the points
  bool fitted = false;                // the engine accepted the points and fitted them
  // Why path may not be replaced (the write rule: a FIFO, a device, a folder, a file of another
  // kind); no fault when it may. Nothing is written then.
  orv::Fault not_writable;
  orv::WriteRefusal refusal;  // the same, as the rule's code (found before the write or by it)
  bool written = false;  // the correction file holds the fitted record
  // Why a fitted record was not written, in the system's words ("No space left on device",
  // "Permission denied"); empty when written, or when the system gave no cause.
  std::string write_error;
};

// Runs the road on alg's record with alg's engine: report (when asked), fit, write to path
// through mgr->InstanceOfIni(path, 1, 0). A refused or failed fit leaves alg.m_CalPar as it was
// and writes nothing; after a fit alg.m_CalPar holds the fitted record.
ORV_CALIBRATION_API FitOutcome FitAndWriteCorrection(CCalAlg& alg, const CString& path,
                                                     CBaseMarkMgr* mgr,
                                                     const FitOptions& options = {});

// The second line a dialog adds to its failure message when a fitted record was not written:
// "\nPATH: why", why being the write rule's refusal or the system's words for the failure
// ("cannot be written" when it gave none); empty when the record was written or never fitted.
ORV_CALIBRATION_API CString WriteFailureLine(const CString& path, const FitOutcome& outcome);

}  // namespace orv
