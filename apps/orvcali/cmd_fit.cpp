// orvcali fit: a correction file from measured values, as the verification dialog saves one.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "apps/orvcali/calib_steps.h"
#include "apps/orvcali/cli_args.h"
#include "apps/orvcali/cli_io.h"
#include "apps/orvcali/cli_text.h"
#include "apps/orvcali/fault_text.h"
#include "apps/orvcali/commands.h"
#include "apps/orvcali/measured_file.h"
#include "platform/files.h"
#include "platform/text_codec.h"

namespace orvcali {

namespace {

// Turns measured grid values into a correction file, with exit status 0 on success and otherwise
// an error status. The command line fills one options object, which the run callback hands to the
// fit. The fit checks sizes and names first, then builds up a single record: base file, then
// through file, then the measured grid. That record is fitted straight to the named output, or by
// way of a temporary folder when the output is "-".
struct FitOptions {
  int points = 0;
  double area = 0, field = 0, noise_um = 0;
  bool noise_given = false;
  std::string base, through, out, measured;
};

int RunFit(const FitOptions& o) {
  std::string error;
  // The field is checked before the area because it is the area's upper limit: with a field of
  // 100, an area of 80 passes and 120 is refused.
  if (!CheckSize("--field", o.field, 1e-3, 1e4, &error) ||
      !CheckSize("--area", o.area, 1e-3, o.field, &error) || !CheckPoints(o.points, &error)) {
    return Fail(2, error);
  }
  // Written as a negated range so that NaN, which fails both comparisons, is refused too.
  if (o.noise_given && !(o.noise_um >= 0.01 && o.noise_um <= 1000)) {
    char value[32];
    std::snprintf(value, sizeof value, "%g", o.noise_um);
    return Fail(2, ToolText("IDS_CLI_NOISE_RANGE", {"--noise-um", value, orv::MicrometreUnit()}));
  }
  // The option is in micrometres and the fit takes millimetres: 25 becomes 0.025. Zero stands for
  // no value given.
  const double noise_mm = o.noise_given ? o.noise_um / 1000.0 : 0.0;
  if (!CheckOutput("-o", o.out, {o.measured, o.base, o.through}, &error)) return Fail(2, error);
  std::string bytes;
  if (!ReadTextInput(o.measured, &bytes, &error))
    return Fail(2, ToolText("IDS_CLI_OPEN_FAILED", {error}));

  GalvoCalRecord rec;
  // An empty name means the option was not given. Both files are judged before either one touches
  // the record.
  for (const std::string* name : {&o.base, &o.through}) {
    if (!name->empty() && !JudgeInput(*name, &error).Usable()) return Fail(2, error);
  }
  if (!o.base.empty() && !orv::ReadCorrectionFile(AbsolutePath(o.base), &rec)) {
    return Fail(2, ToolText("IDS_WORK_BASE_UNREADABLE", {o.base}));
  }
  if (!o.through.empty() && !orv::PrepareThrough(AbsolutePath(o.through), &rec)) {
    return Fail(1, ToolText("IDS_WORK_ENGINE_CANNOT_USE", {o.through}));
  }

  const std::string label = o.measured == "-" ? "stdin" : o.measured;
  // The grid starts from the point count and area alone; the import then works on it in place.
  std::vector<tagCalPoint> grid = orv::ResetGrid(o.points, o.area);
  std::vector<std::string> warnings;
  if (!ImportMeasured(label, bytes, o.points, &grid, &warnings, &error)) return Fail(2, error);
  for (const std::string& w : warnings) Warn(w);
  // A first point whose measured X is within 0.000001 of zero rejects the whole file, whatever the
  // other points hold.
  if (std::fabs(grid[0].xMeasured) < 0.000001) {
    return Fail(2, label + ": " + ToolText("IDS_CLI_DATA_INVALID"));
  }
  orv::StoreStack(&rec, o.points, o.area, o.field, std::move(grid));
  if (o.out != "-") {
    const int status = FitAndWrite(rec, AbsolutePath(o.out), stdout, nullptr, "", noise_mm);
    if (status == 0) Wrote(o.out);
    return status;
  }

  // Standard output: the file is written into a temporary folder, then copied out whole; the
  // summary goes to standard error so that the output is the file alone, and only once the file
  // got there (a closed pipe or a full disk is a failure, not a fit reported done).
  TempDir temp;
  const std::wstring path = temp.File(L"out.cor");
  if (!temp.ok()) return Fail(1, ToolText("IDS_WORK_CANNOT_MAKE_TEMP"));
  // The summary waits in a temporary file (standard C, on every system) until the file is out.
  std::FILE* summary = std::tmpfile();
  const int status = FitAndWrite(rec, path, summary, nullptr, "standard output", noise_mm);
  std::string summary_line;
  if (summary != nullptr) {
    // The stream was just written, so it must be repositioned before C allows reading from it, and
    // the text starts at the beginning.
    std::rewind(summary);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, summary)) > 0) summary_line.append(buf, n);
    std::fclose(summary);
  }
  // Checked only after the summary stream is closed, so a failed fit leaves no stream open and
  // sends no file bytes to standard output.
  if (status != 0) return status;
  std::string text;
  orv::Fault why;
  if (!orv::Fs().ReadRegularFile(path, orv::kMaxTextFileBytes, &text, &why)) {
    return Fail(1, ToolText("IDS_WORK_WRITTEN_UNREADABLE", {FaultText(why)}));
  }
  if (!WriteStdout(text, &error)) return Fail(1, error);
  std::fputs(summary_line.c_str(), stderr);
  Wrote(ToolText("IDS_WORK_STDOUT_COR"));
  return 0;
}

}  // namespace

void AddFitCommand(CLI::App& app) {
  CLI::App* sub = app.add_subcommand("fit", HelpText(orv::Fault("IDS_CLI_CMD_FIT")));
  // Parsing stores into these fields after this function has returned, so the callbacks share
  // ownership of the object.
  auto o = std::make_shared<FitOptions>();
  AddPointsOption(sub, &o->points);
  AddAreaOption(sub, &o->area);
  AddFieldOption(sub, &o->field);
  sub->add_option("--base", o->base, HelpText(orv::Fault("IDS_CLI_OPT_FIT_BASE")))
      ->type_name("OLD.cor");
  sub->add_option("--through", o->through, HelpText(orv::Fault("IDS_CLI_OPT_FIT_THROUGH")))
      ->type_name("ACTIVE.cor");
  // The callback records that the option appeared, so an explicit 0 reaches the range check and is
  // refused instead of passing as not given.
  sub->add_option("--noise-um", o->noise_um, HelpText(orv::Fault("IDS_CLI_OPT_FIT_NOISE")))
      ->type_name("S")
      ->check(DecimalNumber("IDS_CLI_VALUE_STDDEV_UM", "µm"))
      ->each([o](const std::string&) { o->noise_given = true; });
  AddOutputOption(sub, &o->out, orv::Fault("IDS_CLI_OPT_FIT_OUTPUT"))->required();
  AddQuietOption(sub);
  sub->add_option("MEASURED", o->measured, HelpText(orv::Fault("IDS_CLI_OPT_FIT_MEASURED", {"="})))
      ->type_name("FILE")
      ->required();
  sub->footer(HelpText(
      {orv::Fault("IDS_CLI_FOOT_FIT_GRID"), orv::Fault("IDS_CLI_FOOT_FIT_NOISE"),
       orv::Fault("IDS_CLI_HELP_EXAMPLE",
                  {"orvcali fit --points 9 --area 80 --field 100 -o field.cor measured.txt"})}));
  SetRun(sub, [o] { return RunFit(*o); });
}

}  // namespace orvcali
