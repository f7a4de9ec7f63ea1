// orvcali demo: the whole calibration on the simulated head as an operator runs it, from the
// uncorrected field over a 3 x 3 round to two 9 x 9 rounds, each measured through the previous
// correction; a table of the errors of each round and the correction files written.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "apps/orvcali/calib_steps.h"
#include "apps/orvcali/cli_args.h"
#include "apps/orvcali/cli_text.h"
#include "apps/orvcali/cli_io.h"
#include "apps/orvcali/commands.h"
#include "apps/orvcali/sim_lab.h"
#include "platform/platform_api.h"
#include "platform/files.h"
#include "platform/text_codec.h"

namespace orvcali {

namespace {

constexpr double kField = 100.0;
constexpr double kArea = 80.0;
constexpr int kVerifyGrid = 41;

struct Round {
  std::string name;
  int points;        // 0: no correction
  const char* file;  // written by this round; each round marks through the one before
};

// Marks the n x n grid through card, measures it and fits a correction from it, starting from
// the record of the correction marked through (if any). Returns the exit status.
int CalibrationRound(SimLab& lab, tagLmcPar& card, const Round& round, const std::wstring& out,
                     const std::wstring* through) {
  std::vector<tagCalPoint> grid = orv::ResetGrid(round.points, kArea);
  for (tagCalPoint& p : grid) {
    const FieldPoint read = lab.Measure(lab.MarkThrough(card, {p.xNominal, p.yNominal}));
    p.xMeasured = read.x;
    p.yMeasured = read.y;
  }
  GalvoCalRecord rec;
  if (through != nullptr) {
    if (!orv::ReadCorrectionFile(*through, &rec) || !orv::PrepareThrough(*through, &rec)) {
      return Fail(1, ToolText("IDS_WORK_CANNOT_USE", {orv::ToUtf8(*through)}));
    }
  }
  orv::StoreStack(&rec, round.points, kArea, kField, std::move(grid));
  return FitAndWrite(rec, out, nullptr);
}

struct DemoOptions {
  std::string out;
  uint64_t seed = 1;
};

int RunDemo(const DemoOptions& o) {
  std::wstring folder;
  if (!o.out.empty()) {
    std::string error;
    if (!MakeOutputFolder("-o", o.out, &folder, &error)) return Fail(2, error);
  } else {
    folder = orv::CreateTempFolder(L"orvcali-demo-");
    if (folder.empty()) return Fail(1, ToolText("IDS_WORK_NO_TEMP_FOLDER"));
  }
  const uint64_t seed = o.seed;
  const Round rounds[] = {
      {ToolText("IDS_DEMO_UNCORRECTED"), 0, nullptr},
      {"3 x 3", 3, "demo_3x3.cor"},
      {ToolText("IDS_DEMO_THROUGH", {"9", "3"}), 9, "demo_9x9.cor"},
      {ToolText("IDS_DEMO_THROUGH", {"9", "9"}), 9, "demo_9x9_2.cor"},
  };
  std::string error;
  if (!CheckOutputsIn("-o", folder, {"demo_3x3.cor", "demo_9x9.cor", "demo_9x9_2.cor"}, &error))
    return Fail(2, error);
  // Two lines, as the table holds no line break.
  std::printf("%s\n%s\n\n",
              ToolText("IDS_DEMO_HEAD", {std::to_string(seed), Fixed("%.0f", kField),
                                         Fixed("%.0f", kArea)})
                  .c_str(),
              ToolText("IDS_DEMO_HEAD_FILES", {std::to_string(kVerifyGrid),
                                               orv::MicrometreUnit(), orv::ToUtf8(folder)})
                  .c_str());
  std::string head = Padded(ToolText("IDS_DEMO_ROUND"), 22);
  for (const char* key : {"IDS_DEMO_AREA_RMS", "IDS_DEMO_AREA_MAX", "IDS_DEMO_FIELD_RMS",
                          "IDS_DEMO_FIELD_MAX"}) {
    head += " " + Padded(ToolText(key), 10, true);
  }
  std::printf("%s  %s\n", head.c_str(), ToolText("IDS_DEMO_FILE").c_str());
  SimLab lab(kField, seed);
  const std::wstring* active = nullptr;  // the correction the head marks through
  std::wstring active_path;
  for (const Round& round : rounds) {
    std::wstring written;
    if (round.points > 0) {
      tagLmcPar card;
      if (!CardThrough(active, kField, &card))
        return Fail(1, ToolText("IDS_WORK_CANNOT_MARK_THROUGH"));
      written = orv::JoinPath(folder, orv::FromUtf8(round.file));
      const int status = CalibrationRound(lab, card, round, written, active);
      if (status != 0) return status;
      Wrote(orv::ToUtf8(written));
      active_path = written;
      active = &active_path;
    }
    tagLmcPar card;
    if (!CardThrough(active, kField, &card)) return Fail(1, ToolText("IDS_WORK_CANNOT_MARK_THROUGH"));
    const ErrorStats e = VerifyGrid(lab, card, kVerifyGrid, kArea, kField);
    std::printf("%s %10.1f %10.1f %10.1f %10.1f  %s\n", Padded(round.name, 22).c_str(),
                e.area_rms_um, e.area_max_um,
                e.field_rms_um, e.field_max_um,
                written.empty() ? "-" : orv::ToUtf8(written).c_str());
    std::fflush(stdout);  // each round's row as it is done, to a pipe or a console too
  }
  return 0;
}

}  // namespace

void AddDemoCommand(CLI::App& app) {
  CLI::App* sub = app.add_subcommand("demo", HelpText(orv::Fault("IDS_CLI_CMD_DEMO")));
  auto o = std::make_shared<DemoOptions>();
  sub->add_option("-o,--output,--out", o->out,
                  HelpText(orv::Fault("IDS_CLI_OPT_DEMO_OUTPUT",
                                      {orv::Fault(orv::kWindowsBuild ? "IDS_CLI_TEMP_FOLDER_WIN"
                                                                     : "IDS_CLI_TEMP_FOLDER")})))
      ->type_name("DIR");
  AddSeedOption(sub, &o->seed);
  AddQuietOption(sub);
  SetRun(sub, [o] { return RunDemo(*o); });
}

}  // namespace orvcali
