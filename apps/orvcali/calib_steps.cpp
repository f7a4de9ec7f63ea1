/*
 * Asks the fitting engine about a record's points, and turns a fit and its correction file into
 * messages and an exit status. AnalyseFit only queries the engine and hands back its per-point
 * report. FitAndWrite runs the whole job on its own CCalAlg: it copies the record in, fits and
 * writes in one call, then reads the outcome from most specific cause to least. RefusalText and
 * WarnOutliers word parts of that outcome. Residuals and noise are held in millimetres and
 * multiplied by 1000 for display in micrometres.
 */
#include "apps/orvcali/calib_steps.h"

#include <algorithm>
#include <cstdio>

#include "apps/orvcali/cli_args.h"
#include "apps/orvcali/cli_text.h"
#include "apps/orvcali/fault_text.h"
#include "calibration/cal_alg.h"
#include "calibration/cor_verdict.h"
#include "calibration/engine_lib.h"
#include "calibration/fit_road.h"
#include "engine/galvofit.h"
#include "calibration/store_only_mgr.h"
#include "platform/files.h"
#include "platform/language.h"
#include "platform/numconv.h"
#include "platform/text_codec.h"
#include "platform/write_rule.h"

namespace orvcali {

bool AnalyseFit(const GalvoCalRecord& rec, std::vector<GalvoFitPoint>* points,
                GalvoFitSummary* summary, std::string* error) {
  const orv::EngineEntries* engine = orv::ProcessEngine();
  if (engine == nullptr || engine->GalvoFitReport == nullptr) {
    *error = ToolText("IDS_WORK_ENGINE_NOT_LOADED", {orv::ToUtf8(orv::GalvoFitPath())});
    return false;
  }
  // A negative slot means the order has no stack to index, so the buffer is left empty and the
  // engine is still called, with a capacity of 0.
  const int slot = SlotOfOrder(rec.order);
  points->assign(slot < 0 ? 0 : rec.Stacks[slot].Points.size(), GalvoFitPoint{});
  const int count =
      engine->GalvoFitReport(&rec, points->data(), static_cast<int>(points->size()), summary);
  // A negative count is the engine's failure signal and must be caught before the cast to size_t
  // below, which would turn it into a huge number.
  if (count < 0) {
    *error = ToolText("IDS_WORK_ENGINE_CANNOT_FIT");
    return false;
  }
  // Only shrinks: with room for 81 points, a count of 80 leaves 80 entries, while a count of 90
  // still leaves 81, never entries the engine did not fill.
  points->resize(std::min<size_t>(points->size(), static_cast<size_t>(count)));
  return true;
}

std::string RefusalText(const GalvoFitSummary& summary) {
  // An empty key leaves nothing to look up in the table, so the engine's own text is used in any
  // language.
  if (orv::EnglishChosen() || summary.refusal_key[0] == '\0') return summary.refusal_text;
  // These refusals carry a number of points, printed whole (3 as "3"); other figures are measures
  // and get three significant digits (0.01234 as "0.0123").
  const bool count = summary.refusal == GALVOFIT_TOO_FEW_POINTS ||
                     summary.refusal == GALVOFIT_NON_FINITE ||
                     summary.refusal == GALVOFIT_TOO_MANY_OUTLIERS;
  return ToolText(summary.refusal_key, {Fixed(count ? "%.0f" : "%.3g", summary.refusal_value)});
}

namespace {

// The points the engine flags as far off their neighbours, as warnings.
void WarnOutliers(const std::vector<GalvoFitPoint>& points) {
  for (size_t i = 0; i < points.size(); ++i) {
    const GalvoFitPoint& p = points[i];
    if (!p.outlier) continue;
    // Points are numbered from 1 for the reader, and a residual of 0.0123 mm is shown as 12.3.
    Warn(ToolText("IDS_WORK_OUTLIER",
                  {std::to_string(i + 1), Fixed("%.4f", p.xMeasured), Fixed("%.4f", p.yMeasured),
                   Fixed("%.4f", p.xExpected), Fixed("%.4f", p.yExpected),
                   Fixed("%.1f", p.residual * 1000.0), orv::MicrometreUnit()}));
  }
}

}  // namespace

int FitAndWrite(const GalvoCalRecord& rec, const std::wstring& out, std::FILE* summary_to,
                GalvoCalRecord* fitted, const std::string& label, double noise_mm) {
  CCalAlg alg;
  if (alg.m_hEngine == nullptr) {
    return Fail(1, ToolText("IDS_WORK_ENGINE_NOT_LOADED_WHY",
                            {orv::ToUtf8(orv::GalvoFitPath()),
                             std::to_string(orv::LastDynLibError()), orv::LastDynLibErrorText()}));
  }
  alg.m_CalPar = rec;
  const std::string name = label.empty() ? orv::ToUtf8(out) : label;
  // Asked before the write, because afterwards a file at this path would no longer tell whether an
  // old one had been there; the failure message depends on it.
  const bool existed = orv::Fs().FileExists(out);
  orv::FitOutcome road;
  {
    orv::StoreOnlyMarkMgr mgr;  // its stores are gone before the file is looked at again
    orv::FitOptions options;
    options.noise_mm = noise_mm;
    road = orv::FitAndWriteCorrection(alg, out.c_str(), &mgr, options);
  }
  // A report with a negative count has no usable figures, so the summary falls back to the short
  // line with name and order only.
  const bool reported = road.reported && road.report_count >= 0;
  if (road.reported) WarnOutliers(road.points);
  // Points the engine refuses are bad input: say which check refused them and the figure.
  if (road.summary.refusal != GALVOFIT_ACCEPTED) {
    return Fail(2, ToolText("IDS_WORK_FIT_REFUSED", {name, RefusalText(road.summary)}));
  }
  if (road.not_writable) return Fail(2, name + ": " + FaultText(road.not_writable));
  if (!road.written) {
    if (!road.fitted) {
      return Fail(1, ToolText("IDS_WORK_NOT_FITTED", {name}));
    }
    // Whole-file writes go through a temporary file and a rename, so a failed write leaves the
    // old file, or none, and never deletes what a concurrent writer completed.
    const std::string cause = road.write_error.empty() ? "" : " (" + road.write_error + ")";
    return Fail(1, ToolText("IDS_WORK_WRITE_FAILED",
                            {name, cause,
                             ToolText(existed ? "IDS_WORK_OLD_FILE_KEPT" : "IDS_WORK_NO_FILE_LEFT")}));
  }
  // Reached only after a successful write, so on every failure the caller's record keeps its
  // former contents.
  if (fitted != nullptr) *fitted = alg.m_CalPar;
  if (summary_to != nullptr) {
    const int n = rec.order;
    std::string line;
    if (reported) {
      const char* um = orv::MicrometreUnit();
      const int outliers = road.summary.outliers;
      line = ToolText("IDS_WORK_FITTED_SUMMARY",
                      {name, std::to_string(n), Fixed("%.1f", road.summary.rms_residual * 1000.0),
                       um, Fixed("%.1f", road.summary.max_residual * 1000.0),
                       std::to_string(outliers),
                       ToolText(outliers == 1 ? "IDS_WORK_OUTLIER_ONE" : "IDS_WORK_OUTLIER_MANY")});
      // The extra phrase appears only when the noise used is clearly below the noise given: for
      // 0.010 mm given, 0.005 is under 0.00999 and adds it, 0.010 does not. The 0.1 % margin keeps
      // rounding from counting as a difference.
      if (road.summary.criterion == GALVOFIT_CRITERION_UNBIASED_RISK) {
        line += ToolText("IDS_WORK_SMOOTHING",
                         {Fixed("%.2f", road.summary.noise * 1000.0), um,
                          road.summary.noise < noise_mm * 0.999
                              ? " " + ToolText("IDS_WORK_ROUNDS_AVERAGED")
                              : ""});
      }
    } else {
      line = ToolText("IDS_WORK_FITTED", {name, std::to_string(n)});
    }
    std::fprintf(summary_to, "%s\n", line.c_str());
  }
  return 0;
}

}  // namespace orvcali
