// orvcali report: a picture of a correction file (the correction's size over the field and the
// fit's residual per point), or of marks measured through it; and the picture of a simulated
// verification run, drawn the same way so that two runs compare side by side.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "apps/orvcali/calib_steps.h"
#include "apps/orvcali/cli_args.h"
#include "apps/orvcali/cli_io.h"
#include "apps/orvcali/cli_text.h"
#include "apps/orvcali/commands.h"
#include "apps/orvcali/fault_text.h"
#include "apps/orvcali/measured_file.h"
#include "apps/orvcali/tool_library.h"
#include "calibration/cor_file.h"
#include "calibration/util.h"
#include "dialogs/common/fit_facts.h"
#include "dialogs/common/lang_texts.h"
#include "pictures/picture_file.h"
#include "platform/files.h"
#include "platform/text_codec.h"
#include "platform/write_rule.h"

namespace orvcali {

namespace {

// RMS and maximum length of the vectors that are not flagged, um.
void RmsMax(const std::vector<orv::pictures::ErrorVector>& vectors, double* rms_um,
            double* max_um) {
  double sum = 0;
  int count = 0;
  *max_um = 0;
  for (const auto& v : vectors) {
    if (v.flagged) continue;
    const double e = std::hypot(v.dx, v.dy) * 1000.0;
    sum += e * e;
    *max_um = std::max(*max_um, e);
    ++count;
  }
  *rms_um = count == 0 ? 0 : std::sqrt(sum / count);
}

// Writes the picture to output ("-": SVG on standard output); 0, or 1 with the message printed
// (2 when output names something that is not a picture to replace).
int WritePictureOut(const orv::pictures::FieldPicture& pic, const std::string& output) {
  std::string error;
  if (output != "-") {
    const std::string why = WriteRefusalText(AbsolutePath(output), orv::kPictureFile);
    if (!why.empty()) return Fail(2, output + ": " + why);
  }
  if (output == "-") {
    std::string svg;
    if (!orv::pictures::EncodePicture(pic, orv::pictures::PictureFormat::kSvg, &svg, &error) ||
        !WriteStdout(svg, &error)) {
      return Fail(1, error);
    }
    Wrote(ToolText("IDS_WORK_STDOUT_SVG"));
    return 0;
  }
  // The name was checked (CheckPictureName); the write is worded in the tool's language.
  const std::wstring path = AbsolutePath(output);
  std::string bytes;
  if (!orv::pictures::EncodePicture(pic, *orv::pictures::FormatOfPath(path), &bytes, &error))
    return Fail(1, orv::ToUtf8(path) + ": " + error);
  if (const int status = WriteOwnFileInToolLanguage(path, bytes, orv::kPictureFile, &error))
    return Fail(status, error);
  Wrote(output);
  return 0;
}

// The output's format is known from its name ("-" is SVG); false with *error.
bool CheckPictureName(const char* option, const std::string& output, std::string* error) {
  if (output == "-" || orv::pictures::FormatOfPath(AbsolutePath(output))) return true;
  *error = ToolText("IDS_CLI_PICTURE_NAME", {option, output});
  return false;
}

// The lines of a measured-value file that hold anything but blanks.
int MeasuredLineCount(const std::string& bytes) {
  int count = 0;
  bool content = false;
  for (char c : bytes) {
    if (c == '\n') {
      count += content ? 1 : 0;
      content = false;
    } else if (c != ' ' && c != '\t' && c != '\r') {
      content = true;
    }
  }
  return count + (content ? 1 : 0);
}

// The points per side of the stack whose measured-value file may have count lines (n x n, up to
// two more), or 0.
int GridOfCount(int count) {
  for (int n : kOrders) {
    if (count >= n * n && count <= n * n + 2) return n;
  }
  return 0;
}

}  // namespace

int RunReport(const ReportOptions& opt) {
  std::string error;
  if (!CheckPictureName("-o", opt.output, &error) ||
      !CheckNotAnInput("-o", opt.output, {opt.cor_file, opt.measured_file}, &error)) {
    return Fail(2, error);
  }
  if (opt.scale_given && !CheckScale(opt.scale_um, &error)) return Fail(2, error);
  if (opt.cor_file == "-") return Fail(2, ToolText("IDS_CLI_NOT_STDIN", {"FILE.cor"}));
  if (!JudgeInput(opt.cor_file, &error).Usable()) return Fail(2, error);
  const std::wstring path = AbsolutePath(opt.cor_file);
  GalvoCalRecord rec;
  if (!orv::ReadCorrectionFile(path, &rec, true)) {
    return Fail(2, ToolText("IDS_WORK_COR_UNREADABLE", {opt.cor_file}));
  }
  const int n = rec.order;
  const int slot = SlotOfOrder(n);
  if (slot < 0 || rec.Stacks[slot].Points.size() != static_cast<size_t>(n) * n) {
    return Fail(2, ToolText("IDS_WORK_STACK_NOT_COMPLETE", {opt.cor_file, std::to_string(n)}));
  }
  const double field = rec.WorkSize;
  tagLmcPar card;
  if (!CardThrough(&path, field, &card)) {
    return Fail(1, ToolText("IDS_WORK_ENGINE_CANNOT_USE", {opt.cor_file}));
  }

  std::vector<GalvoFitPoint> fit;
  GalvoFitSummary summary{};
  std::vector<tagCalPoint> measured;  // marks made through the file, when given
  if (opt.measured_file.empty()) {
    // The fit's residuals of the stack the file holds.
    if (!AnalyseFit(rec, &fit, &summary, &error)) return Fail(1, opt.cor_file + ": " + error);
  } else {
    std::string bytes;
    if (!ReadTextInput(opt.measured_file, &bytes, &error)) return Fail(2, error);
    measured = rec.Stacks[slot].Points;
    // Values of another grid than the file's stack in use: say so in those words, rather than as
    // a file of the wrong length.
    const int values = MeasuredLineCount(bytes);
    if ((values < n * n || values > n * n + 2) && GridOfCount(values) > 0) {
      return Fail(2, opt.measured_file + ": " +
                         ToolText("IDS_CLI_GRID_MISMATCH",
                                  {std::to_string(values), std::to_string(n)}));
    }
    std::vector<std::string> warnings;
    if (!ImportMeasured(opt.measured_file, bytes, n, &measured, &warnings, &error)) {
      return Fail(2, error);
    }
    for (const std::string& w : warnings) Warn(w);
    // The same file gives the same verdict and exit status as fit gives it.
    if (!measured.empty() && std::fabs(measured[0].xMeasured) < 0.000001) {
      return Fail(2, opt.measured_file + ": " + ToolText("IDS_CLI_DATA_INVALID"));
    }
    // What a next round's fit through the file would make of them (and flag).
    GalvoCalRecord next = card.CalPar;
    next.Stacks[slot].Points = measured;
    summary.refusal = GALVOFIT_ACCEPTED;
    if (!AnalyseFit(next, &fit, &summary, &error)) {
      if (summary.refusal != GALVOFIT_ACCEPTED) {
        return Fail(2, ToolText("IDS_WORK_FIT_REFUSED", {opt.measured_file, RefusalText(summary)}));
      }
      return Fail(1, opt.measured_file + ": " + error);
    }
  }

  // The correction is mapped through the card the file prepared.
  const orv::pictures::FitFacts facts = orv::pictures::FitFactsOf(
      opt.cor_file, rec, fit, summary, [&](double x, double y) {
        tagPOINTF galvo{};
        orv::CalibPointClamped(card, {static_cast<float>(x), static_cast<float>(y)}, galvo);
        return galvo;
      });
  orv::pictures::FieldPicture pic = orv::pictures::FitPicture(facts, orv::LangTextUtf8);
  pic.heat_max_um = opt.scale_um;
  if (!measured.empty()) {
    // The colour is the landing error itself, interpolated between the measured points (which
    // span the area, row by row from the top), the arrows the same errors.
    pic.title = orv::pictures::Word(pic.words, "MEASURED_TITLE",
                                    {orv::pictures::TitleName(opt.cor_file)});
    pic.heat_caption = orv::pictures::Word(pic.words, "LANDING_ERROR");
    pic.vector_caption = orv::pictures::Word(pic.words, "MEASURED_ERROR");
    pic.vector_note.clear();
    pic.vectors.clear();
    pic.heat = orv::pictures::SizeGrid{};
    pic.heat.cols = pic.heat.rows = n;
    pic.heat.x0 = pic.heat.y0 = -rec.ValSize / 2;
    pic.heat.x1 = pic.heat.y1 = rec.ValSize / 2;
    for (size_t i = 0; i < measured.size(); ++i) {
      const tagCalPoint& p = measured[i];
      const bool flagged = i < fit.size() && fit[i].outlier != 0;
      const double dx = p.xMeasured - p.xNominal, dy = p.yMeasured - p.yNominal;
      pic.vectors.push_back({p.xNominal, p.yNominal, dx, dy, flagged, static_cast<int>(i) + 1});
      pic.heat.um.push_back(std::hypot(dx, dy) * 1000.0);
    }
    // A flagged point (a typing error, most likely) would colour its neighbourhood and set the
    // scale: its sample takes the mean of its neighbours that are not flagged.
    std::vector<double> heat = pic.heat.um;
    for (int i = 0; i < static_cast<int>(pic.vectors.size()); ++i) {
      if (!pic.vectors[i].flagged) continue;
      double sum = 0;
      int count = 0;
      const int r = i / n, c = i % n;
      for (const auto& [dr, dc] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
        const int rr = r + dr, cc = c + dc;
        if (rr < 0 || rr >= n || cc < 0 || cc >= n || pic.vectors[rr * n + cc].flagged) continue;
        sum += pic.heat.um[rr * n + cc];
        ++count;
      }
      heat[i] = count > 0 ? sum / count : 0.0;
    }
    pic.heat.um = heat;
    orv::pictures::ThinVectors(n, &pic);
    double rms = 0, max = 0;
    RmsMax(pic.vectors, &rms, &max);
    std::vector<std::string> lines = {
        orv::pictures::Word(pic.words, "NOTE_MEASURED", {opt.measured_file}),
        orv::pictures::Word(pic.words, "NOTE_MEASURED_ERROR",
                            {Fixed("%.1f", rms), Fixed("%.1f", max)})};
    if (summary.outliers > 0) lines.push_back(orv::pictures::Word(pic.words, "NOTE_LEFT_OUT"));
    pic.notes.insert(pic.notes.begin() + std::min<size_t>(4, pic.notes.size()), lines.begin(),
                     lines.end());
  }

  return WritePictureOut(pic, opt.output);
}

int WriteVerifyReport(const std::string& cor_file, const std::string& output, double area,
                      double field, uint64_t seed, double scale_um, const ErrorStats& stats,
                      const std::vector<LandedPoint>& points) {
  const int grid = static_cast<int>(std::lround(std::sqrt(static_cast<double>(points.size()))));
  orv::pictures::FieldPicture pic;
  pic.words = orv::LangTextUtf8;
  pic.title =
      orv::pictures::Word(pic.words, "VERIFY_TITLE", {orv::pictures::TitleName(cor_file)});
  pic.field_mm = field;
  pic.area_mm = area;
  pic.heat_caption = orv::pictures::Word(pic.words, "ERROR_SIZE");
  pic.heat_max_um = scale_um;
  pic.vector_caption = orv::pictures::Word(pic.words, "LANDING");
  pic.heat.cols = pic.heat.rows = grid;
  pic.heat.x0 = pic.heat.y0 = -field / 2;
  pic.heat.x1 = pic.heat.y1 = field / 2;
  // Arrows on at most about 21 points a side, so that each stays readable.
  const int every = std::max(1, (grid - 1 + 19) / 20);
  for (int i = 0; i < static_cast<int>(points.size()); ++i) {
    const LandedPoint& p = points[i];
    const double dx = p.landed.x - p.nominal.x, dy = p.landed.y - p.nominal.y;
    pic.heat.um.push_back(std::hypot(dx, dy) * 1000.0);
    if ((i / grid) % every == 0 && (i % grid) % every == 0) {
      pic.vectors.push_back({p.nominal.x, p.nominal.y, dx, dy});
    }
  }
  pic.notes.push_back(orv::pictures::Word(pic.words, "NOTE_FILE", {cor_file}));
  pic.notes.push_back(orv::pictures::Word(pic.words, "NOTE_MARKS",
                                          {std::to_string(grid), std::to_string(seed)}));
  pic.notes.push_back(orv::pictures::Word(
      pic.words, "NOTE_AREA_ERROR",
      {Fixed("%.1f", stats.area_rms_um), Fixed("%.1f", stats.area_max_um)}));
  pic.notes.push_back(orv::pictures::Word(
      pic.words, "NOTE_FIELD_ERROR",
      {Fixed("%.1f", stats.field_rms_um), Fixed("%.1f", stats.field_max_um)}));
  return WritePictureOut(pic, output);
}

}  // namespace orvcali

// The entries the tool looks up when it loads this library (tool_library.h).
extern "C" ORVCALI_TOOL_ENTRY int OrvCaliReport(const orvcali::ReportOptions* options,
                                                const char* command, int quiet) {
  orvcali::SetCommandName(command);
  orvcali::SetQuiet(quiet != 0);
  return orvcali::RunReport(*options);
}

extern "C" ORVCALI_TOOL_ENTRY int OrvCaliVerifyReport(const orvcali::VerifyReportCall* call,
                                                      const char* command, int quiet) {
  orvcali::SetCommandName(command);
  orvcali::SetQuiet(quiet != 0);
  return orvcali::WriteVerifyReport(call->cor_file, call->output, call->area, call->field,
                                    call->seed, call->scale_um, *call->stats, *call->points);
}
