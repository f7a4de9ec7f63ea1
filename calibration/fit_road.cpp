#include "calibration/fit_road.h"

#include "calibration/cor_file.h"
#include "calibration/cor_verdict.h"
#include "calibration/engine_lib.h"
#include "calibration/ini_file.h"
#include "hostapi/mark_mgr.h"
#include "platform/files.h"
#include "platform/text_codec.h"
#include "platform/write_rule.h"

namespace orv {

FitOutcome FitAndWriteCorrection(CCalAlg& alg, const CString& path, CBaseMarkMgr* mgr,
                                 const FitOptions& options) {
  FitOutcome out;
  const orv::EngineEntries engine = orv::EngineEntriesOf(alg.m_hEngine);
  if (engine.getCalibCoefs == nullptr) return out;
  out.engine = true;
  GalvoCalRecord& rec = alg.m_CalPar;
  const GalvoFitOptions known{options.noise_mm > 0 ? options.noise_mm : 0.0, {}};
  const bool with = known.noise > 0 && engine.getCalibCoefsWith != nullptr &&
                    engine.GalvoFitReportWith != nullptr;
  // The engine's one pass that reports and fits; an engine without it reports, then fits again.
  const bool one_pass = options.report && engine.GalvoFitAndReport != nullptr &&
                        (known.noise <= 0 || with);
  if (options.report && (one_pass || engine.GalvoFitReport != nullptr)) {
    // The report is of the values as measured: the fit replaces them by their uncorrected
    // equivalents.
    const int slot = SlotOfOrder(rec.order);
    out.points.resize(slot < 0 ? 0 : rec.Stacks[slot].Points.size());
    out.reported = true;
    const int capacity = static_cast<int>(out.points.size());
    const GalvoFitOptions* given = with ? &known : nullptr;
    out.report_count =
        one_pass ? engine.GalvoFitAndReport(&rec, given, out.points.data(), capacity, &out.summary)
        : with   ? engine.GalvoFitReportWith(&rec, &known, out.points.data(), capacity, &out.summary)
                 : engine.GalvoFitReport(&rec, out.points.data(), capacity, &out.summary);
    if (out.report_count < static_cast<int>(out.points.size())) {
      out.points.resize(out.report_count > 0 ? out.report_count : 0);
    }
    // The fit would refuse what the report refuses.
    if (out.summary.refusal != GALVOFIT_ACCEPTED) return out;
  }
  // A fit that refuses the data leaves the record as it was; writing it would store the old
  // coefficients under the new points, so nothing is written.
  out.fitted =
      one_pass || (with ? engine.getCalibCoefsWith(&rec, &known) : engine.getCalibCoefs(&rec)) == 1;
  if (!out.fitted || mgr == nullptr) return out;
  out.refusal = orv::WriteRefusalAt(path.str(), CorrectionFileKind());
  out.not_writable = orv::RefusalFault(out.refusal);
  if (out.not_writable) return out;
  orv::SetLastFileError("");
  // The check above fails at once; the write checks again on the very file it replaces, so a name
  // that changes meanwhile never gets a file of another kind replaced.
  CIniFile& store = mgr->InstanceOfIni(path, 1, 0);
  store.SetWrittenKind(CorrectionFileKind());
  out.written = WriteCorFile(store, rec);
  if (!out.written) {
    out.write_error = orv::LastFileError();
    const orv::WriteRefusal refused = orv::LastWriteRefusal();
    if (refused.code != orv::WriteRefusal::kNone) {
      out.refusal = refused;
      out.not_writable = orv::RefusalFault(refused);
    }
  }
  return out;
}

CString WriteFailureLine(const CString& path, const FitOutcome& outcome) {
  if (outcome.written || !outcome.fitted) return CString();
  const std::string why =
      outcome.not_writable ? orv::EnglishText(outcome.not_writable) : outcome.write_error;
  return CString(L"\n" + path.str() + L": " + (why.empty() ? L"cannot be written" : orv::FromUtf8(why)));
}

}  // namespace orv
