// The C interface's fit: the steps of `orvcali fit` on measured values given as numbers, then
// the one fit road (calibration/fit_road.h) that the dialogs and the tool take.
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "calibration/c_api/arguments.h"
#include "calibration/c_api/last_error.h"
#include "calibration/c_api/orvcali_c.h"
#include "calibration/cal_alg.h"
#include "calibration/cor_verdict.h"
#include "calibration/engine_lib.h"
#include "calibration/fit_road.h"
#include "calibration/fit_steps.h"
#include "calibration/measured_text.h"
#include "calibration/store_only_mgr.h"
#include "platform/dynlib.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text_codec.h"

using orvcali_c::PathText;
using orvcali_c::SetLastError;

namespace {

// The sizes of version 1.0's structs: a caller may know more fields, never fewer.
constexpr size_t kOptionsSize10 = offsetof(orvcali_fit_options, noise_um) + sizeof(double);
constexpr size_t kSummarySize10 =
    offsetof(orvcali_fit_summary, max_residual_mm) + sizeof(double);
// Both hold only while noise_um and max_residual_mm are the last fields with no padding after
// them. A field added behind them stops the build here, whereas the checks in Fit still compare
// with the 1.0 sizes, so callers with the shorter structs stay accepted.
static_assert(sizeof(orvcali_fit_options) == kOptionsSize10);
static_assert(sizeof(orvcali_fit_summary) == kSummarySize10);

// A value outside the four states falls through the switch and is reported as an internal error.
int StatusOf(orv::CorState state) {
  switch (state) {
    case orv::CorState::kUsable: return ORVCALI_OK;
    case orv::CorState::kUnreadable: return ORVCALI_ERR_UNREADABLE;
    case orv::CorState::kNotCorFile: return ORVCALI_ERR_NOT_CORRECTION;
    case orv::CorState::kDamaged: return ORVCALI_ERR_DAMAGED;
  }
  return ORVCALI_ERR_INTERNAL;
}

// An input correction file (base or through): NULL for none; otherwise one the verdict calls
// usable and that is not the output itself.
int InputFile(const char* what, const char* given, const std::wstring& out, std::wstring* path) {
  // An empty path is how Fit recognises that no file was given, so it is set before the first
  // return.
  path->clear();
  if (given == nullptr) return ORVCALI_OK;
  std::wstring wide;
  std::string error;
  if (!orvcali_c::PathArgument(what, given, &wide, &error)) {
    return SetLastError(ORVCALI_ERR_ARGUMENT, error);
  }
  *path = orv::AbsolutePath(wide);
  const orv::CorVerdict verdict = orv::JudgeCorFile(*path);
  if (!verdict.Usable()) {
    // The message shows the path as the caller spelled it, while the file is judged and later read
    // by its absolute path.
    return SetLastError(StatusOf(verdict.state), std::string(what) + " " + PathText(wide) + ": ",
                        verdict.English());
  }
  // Tested after the verdict: a damaged base that is also the output is reported as damaged, not
  // as a wrong argument.
  if (orv::Fs().SameFile(*path, out)) {
    return SetLastError(ORVCALI_ERR_ARGUMENT,
                        "out_path is the " + std::string(what) + " file " + PathText(wide),
                        " itself; nothing written (write to another file)");
  }
  return ORVCALI_OK;
}

// Without a report the caller's figures stay as they were. struct_size is never written.
void FillSummary(const orv::FitOutcome& road, orvcali_fit_summary* summary) {
  if (summary == nullptr || !road.reported || road.report_count < 0) return;
  summary->points = road.summary.points;
  summary->outliers = road.summary.outliers;
  summary->rms_residual_mm = road.summary.rms_residual;
  summary->max_residual_mm = road.summary.max_residual;
}

// Arguments are checked first, then the input files, then the engine is loaded. Only
// FitAndWriteCorrection is handed the output to write, so every earlier return leaves it
// untouched.
int Fit(const orvcali_fit_options* o, const double* measured_xy, size_t count,
        const char* out_path, orvcali_fit_summary* summary) {
  std::string error;
  if (o == nullptr) return SetLastError(ORVCALI_ERR_ARGUMENT, "options is NULL");
  // Checked before any other field is read, because a shorter struct may not contain them.
  if (o->struct_size < kOptionsSize10) {
    return SetLastError(ORVCALI_ERR_ARGUMENT, "options->struct_size is too small (use "
                                              "orvcali_fit_options_init)");
  }
  // Checked now rather than in FillSummary, so that a wrong size is refused before a file is
  // written.
  if (summary != nullptr && summary->struct_size < kSummarySize10) {
    return SetLastError(ORVCALI_ERR_ARGUMENT, "summary->struct_size is too small (set it to "
                                              "sizeof(orvcali_fit_summary))");
  }
  const int n = o->points;
  // This also keeps zero and negative values away from the multiplication that gives rows.
  if (SlotOfOrder(n) < 0) {
    return SetLastError(ORVCALI_ERR_ARGUMENT, "points is " + std::to_string(n),
                        ", expected 3, 5, 9, 17, 25, 33 or 65 points per side");
  }
  // The second call uses field_mm as its upper limit, so field_mm has to pass first: with a field
  // of 100, an area of 120 is refused.
  if (!orvcali_c::SizeArgument("field_mm", o->field_mm, 1e-3, 1e4, &error) ||
      !orvcali_c::SizeArgument("area_mm", o->area_mm, 1e-3, o->field_mm, &error)) {
    return SetLastError(ORVCALI_ERR_ARGUMENT, error);
  }
  // Written as a negated range so that NaN, for which each comparison is false, is refused too.
  if (!(o->noise_um == 0.0 || (o->noise_um >= 0.01 && o->noise_um <= 1000.0))) {
    return SetLastError(ORVCALI_ERR_ARGUMENT, "noise_um is " + std::to_string(o->noise_um),
                        ", expected 0 (unknown) or 0.01 to 1000 um");
  }
  const size_t rows = static_cast<size_t>(n) * static_cast<size_t>(n);
  if (measured_xy == nullptr) return SetLastError(ORVCALI_ERR_ARGUMENT, "measured_xy is NULL");
  // count is in points, not doubles: 9 per side needs a count of 81 and an array of 162 values.
  if (count != rows) {
    return SetLastError(ORVCALI_ERR_ARGUMENT,
                        "count is " + std::to_string(count) + ", expected " +
                            std::to_string(rows),
                        " measured points for " + std::to_string(n) + " x " + std::to_string(n));
  }
  std::wstring out_wide;
  if (!orvcali_c::PathArgument("out_path", out_path, &out_wide, &error)) {
    return SetLastError(ORVCALI_ERR_ARGUMENT, error);
  }
  const std::wstring out = orv::AbsolutePath(out_wide);
  const std::string name = PathText(out_wide);
  if (!orv::Fs().FolderExists(orv::FolderOf(out))) {
    return SetLastError(ORVCALI_ERR_WRITE, name + ": folder " + PathText(orv::FolderOf(out)),
                        " does not exist");
  }
  std::wstring base, through;
  int status = InputFile("base", o->base, out, &base);
  if (status != ORVCALI_OK) return status;
  status = InputFile("through", o->through, out, &through);
  if (status != ORVCALI_OK) return status;

  GalvoCalRecord rec;
  // Without a base the record keeps its initial state. The base is read before PrepareThrough
  // works on the same record, so that reading it cannot replace what that step leaves there.
  if (!base.empty() && !orv::ReadCorrectionFile(base, &rec)) {
    return SetLastError(ORVCALI_ERR_UNREADABLE, "base " + PathText(base), ": cannot be read");
  }
  if (!through.empty() && !orv::PrepareThrough(through, &rec)) {
    return SetLastError(ORVCALI_ERR_ENGINE, "through " + PathText(through),
                        ": the correction engine cannot use this file");
  }
  std::vector<tagCalPoint> grid = orv::ResetGrid(n, o->area_mm);
  // Values are paired by position, so the caller must follow the order of ResetGrid: point 40
  // takes elements 80 and 81. The sign is decided for each axis separately.
  for (size_t i = 0; i < rows; ++i) {
    tagCalPoint& p = grid[i];
    p.xMeasured = measured_xy[2 * i];
    p.yMeasured = measured_xy[2 * i + 1];
    if (orv::TakesNominalSign(p.xNominal, p.xMeasured)) p.xMeasured = -p.xMeasured;
    if (orv::TakesNominalSign(p.yNominal, p.yMeasured)) p.yMeasured = -p.yMeasured;
  }
  // The dialog's own check: a table whose values were never filled in.
  if (std::fabs(grid[0].xMeasured) < 0.000001) {
    // Only the size of the first X counts: -40 passes, 0.0000005 does not. Other unusable sets,
    // such as every mark at 5.0, go on to the fit.
    return SetLastError(ORVCALI_ERR_FIT_REFUSED,
                        "the measured values are not valid: the first measured X is 0");
  }
  orv::StoreStack(&rec, n, o->area_mm, o->field_mm, std::move(grid));

  CCalAlg alg;
  if (alg.m_hEngine == nullptr) {
    return SetLastError(ORVCALI_ERR_ENGINE,
                        "the correction engine " + PathText(orv::GalvoFitPath()) +
                            " cannot be loaded (error " + std::to_string(orv::LastDynLibError()),
                        "): " + orv::LastDynLibErrorText());
  }
  alg.m_CalPar = rec;
  // Asked before the fit, since afterwards a file found there could be the new one. It selects the
  // wording of the write failure below.
  const bool existed = orv::Fs().FileExists(out);
  orv::FitOutcome road;
  {
    orv::StoreOnlyMarkMgr mgr;
    orv::FitOptions options;
    // Micrometres to millimetres: 25 becomes 0.025, and 0 stays 0 for unknown.
    options.noise_mm = o->noise_um / 1000.0;
    road = orv::FitAndWriteCorrection(alg, out.c_str(), &mgr, options);
  }
  // Filled before the outcome is judged, so a refused fit that was reported still gives its
  // figures.
  FillSummary(road, summary);
  // The order of these tests picks the cause that is named. A refused fit has written nothing
  // either, so testing written first would blame the file.
  if (!road.engine) {
    return SetLastError(ORVCALI_ERR_ENGINE, "the correction engine has no \"getCalibCoefs\"");
  }
  if (road.summary.refusal != GALVOFIT_ACCEPTED) {
    return SetLastError(ORVCALI_ERR_FIT_REFUSED, name + ": the fit is refused by the ",
                        std::string(road.summary.refusal_text) + "; nothing written");
  }
  if (road.not_writable) {
    return SetLastError(ORVCALI_ERR_WRITE, name + ": " + orv::EnglishText(road.not_writable),
                        "; nothing written");
  }
  if (!road.fitted) {
    return SetLastError(ORVCALI_ERR_FIT_REFUSED, name,
                        ": the engine could not fit these points; nothing written");
  }
  if (!road.written) {
    const std::string cause = road.write_error.empty() ? "" : " (" + road.write_error + ")";
    return SetLastError(ORVCALI_ERR_WRITE, name + ": the correction file could not be written" + cause,
                        existed ? "; the old file is left as it was" : "; no file left");
  }
  // A success must also leave the last error at OK with an empty text, which the C test checks
  // after its successful calls.
  return orvcali_c::Succeed();
}

}  // namespace

extern "C" {

// The zeroed struct means no base, no through and unknown noise. points, area_mm and field_mm are
// also 0, which Fit refuses, so the caller has to set them.
ORVCALI_C_API void ORVCALI_CALL orvcali_fit_options_init(orvcali_fit_options* options) {
  if (options == nullptr) return;
  *options = orvcali_fit_options{};
  options->struct_size = sizeof(orvcali_fit_options);
}

ORVCALI_C_API int ORVCALI_CALL orvcali_fit(const orvcali_fit_options* options,
                                           const double* measured_xy, size_t count,
                                           const char* out_path, orvcali_fit_summary* summary) {
  // Fit builds strings and vectors, which can throw, and an exception must not reach a C caller.
  return orvcali_c::Guarded([&] { return Fit(options, measured_xy, count, out_path, summary); });
}

}  // extern "C"
