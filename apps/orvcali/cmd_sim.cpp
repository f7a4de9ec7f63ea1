// orvcali sim measure / sim verify: the correction-point grid marked on the simulated head and
// read back with the measuring device, or a dense grid's error through a correction.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "apps/orvcali/calib_steps.h"
#include "apps/orvcali/cli_args.h"
#include "apps/orvcali/cli_io.h"
#include "apps/orvcali/cli_text.h"
#include "apps/orvcali/cmd_camera.h"
#include "apps/orvcali/commands.h"
#include "apps/orvcali/sim_lab.h"
#include "calibration/rigid_motion.h"
#include "platform/text_codec.h"

namespace orvcali {

namespace {

// CLI11 fills this while parsing, so a default stands wherever its option was not typed.
// RunMeasure checks the ranges afterwards.
struct MeasureOptions {
  int points = 0;
  double area = 0, field = 0, noise = -1;  // noise < 0: the device's own
  // Set only when --noise was typed. The 0 to 10 check then applies to typed values alone, as the
  // default of -1 lies outside that range and must still reach SimLab.
  bool noise_given = false;
  std::string through;
  uint64_t seed = 1;
};

struct VerifyOptions {
  std::string file;
  double area = 0, field = 0;
  int grid = 41;
  uint64_t seed = 1;
  std::string report;     // the picture of the run, .svg or .png; empty: none
  double scale_um = 0.0;  // the picture's colour scale top; 0: from the data
  // Tells a typed scale from the default 0, so that RunVerify can refuse --scale-um without a
  // picture.
  bool scale_given = false;
  // "galvo": against the galvo's axes; "board": in the frame a camera road's correction puts
  // its marks in, a rotation and offset off them, found from the marks inside the area.
  std::string frame = "galvo";
};

// The landings in the frame a rotation and offset away from the galvo's axes that fits the
// marks inside the area best (where a camera road's board lay): *motion says where that is.
std::vector<LandedPoint> InBoardFrame(const std::vector<LandedPoint>& landed, double area,
                                      orv::RigidMotion* motion) {
  // Filled in step: the same index in both lists is the same mark, which is how the fit pairs
  // them.
  std::vector<orv::PlanePoint> nominal, at;
  for (const LandedPoint& p : landed) {
    // Both axes must lie within half the area: for an area of 80, up to 40 either way. The 1e-9
    // keeps a mark on the edge that rounding pushed just past it.
    if (std::fabs(p.nominal.x) > area / 2 + 1e-9 || std::fabs(p.nominal.y) > area / 2 + 1e-9)
      continue;
    nominal.push_back({p.nominal.x, p.nominal.y});
    at.push_back({p.landed.x, p.landed.y});
  }
  *motion = orv::FitRigidMotion(nominal, at);
  // Every landing is moved, those outside the area too, although only the marks inside shaped the
  // fit. The nominal places stay as they are, so errors are still taken against them.
  std::vector<LandedPoint> moved = landed;
  for (LandedPoint& p : moved) {
    const orv::PlanePoint back = motion->Undo({p.landed.x, p.landed.y});
    p.landed = {back.x, back.y};
  }
  return moved;
}

// Warns when the correction file was fitted for another field than the simulated head's: the
// card marks with its own field size, so such a file shows errors that are no fault of the fit.
void WarnOnOtherField(const std::string& name, const std::wstring& path, double field) {
  GalvoCalRecord rec;
  // An unreadable file gives no warning here, as both callers go on to CardThrough and report its
  // failure.
  if (!orv::ReadCorrectionFile(path, &rec, true)) return;
  // The tolerance is relative: for a field of 100 a difference of up to 0.0001 passes as the same
  // field.
  if (std::fabs(rec.WorkSize - field) <= 1e-6 * field) return;
  Warn(ToolText("IDS_SIM_OTHER_FIELD",
                {name, Fixed("%g", rec.WorkSize), "--field", Fixed("%g", field)}));
}

// Bad options or input end with status 2 before the card is set up, and a card that cannot be set
// up gives 1. After that each grid point is marked through the card, measured where it landed, and
// printed as one line.
int RunMeasure(const MeasureOptions& o) {
  std::string error;
  // The field goes first because it is the upper limit for the area. The first check that fails
  // ends the chain, so error holds its message.
  if (!CheckSize("--field", o.field, 1e-3, 1e4, &error) ||
      !CheckSize("--area", o.area, 1e-3, o.field, &error) || !CheckPoints(o.points, &error)) {
    return Fail(2, error);
  }
  if (o.noise_given && !CheckSize("--noise", o.noise, 0, 10, &error)) return Fail(2, error);
  tagLmcPar card;
  std::wstring through;
  if (!o.through.empty()) {
    if (!JudgeInput(o.through, &error).Usable()) return Fail(2, error);
    through = AbsolutePath(o.through);
    WarnOnOtherField(o.through, through, o.field);
  }
  // Without --through the card gets a null path instead of an empty one.
  if (!CardThrough(o.through.empty() ? nullptr : &through, o.field, &card)) {
    return Fail(1, ToolText("IDS_WORK_CANNOT_MARK_FILE", {o.through}));
  }
  SimLab lab(o.field, o.seed, o.noise);
  const std::vector<tagCalPoint> grid = orv::ResetGrid(o.points, o.area);
  // Stops early once standard output has failed, for example on a closed pipe. The status is still
  // 0 then, and main turns it into 1 when its final flush reports the failure.
  for (size_t i = 0; i < grid.size() && !StdoutFailed(); ++i) {
    const FieldPoint landed = lab.MarkThrough(card, {grid[i].xNominal, grid[i].yNominal});
    const FieldPoint read = lab.Measure(landed);
    std::printf("%zu %.3f %.3f\n", i + 1, read.x, read.y);
  }
  return 0;
}

// Points per side of the verification grid that lie inside the area.
int PointsInsideArea(int grid, double area, double field) {
  // Counts along one axis, which is enough as grid and area are square and centred. With 41 points
  // on a field of 100 the step is 2.5, so an area of 80 holds columns 4 to 36, which is 33. The
  // grid must be at least 2, or the division by grid - 1 fails.
  int inside = 0;
  for (int c = 0; c < grid; ++c) {
    if (std::fabs(-field / 2 + field * c / (grid - 1)) <= area / 2 + 1e-9) ++inside;
  }
  return inside;
}

// Everything that can be refused as bad usage or input is checked first, with status 2, before the
// card is set up and the grid is run. The figures are printed before the picture is drawn, so they
// appear even when the drawing fails.
int RunVerify(const VerifyOptions& o) {
  std::string error;
  if (!CheckSize("--field", o.field, 1e-3, 1e4, &error) ||
      !CheckSize("--area", o.area, 1e-3, o.field, &error)) {
    return Fail(2, error);
  }
  // This must come before PointsInsideArea, which divides by grid - 1. The upper limit keeps the
  // grid to 1001 by 1001, about a million points.
  if (o.grid < 2 || o.grid > 1001) {
    return Fail(2, ToolText("IDS_CLI_GRID_RANGE", {"--grid", std::to_string(o.grid)}));
  }
  const int inside = PointsInsideArea(o.grid, o.area, o.field);
  // A coarse grid can miss a small area: 3 points on a field of 100 lie at -50, 0 and 50, so an
  // area of 20 holds only one and is refused.
  if (inside < 2) {
    return Fail(2, ToolText("IDS_CLI_GRID_INSIDE",
                            {"--grid", std::to_string(o.grid), std::to_string(inside)}));
  }
  if (o.file == "-") return Fail(2, ToolText("IDS_CLI_NOT_STDIN", {"FILE.cor"}));
  if (!o.report.empty() && !CheckReportName("--report", o.report, &error)) return Fail(2, error);
  // The picture must not replace the correction file being verified.
  if (!CheckNotAnInput("--report", o.report, {o.file}, &error)) return Fail(2, error);
  if (o.scale_given && o.report.empty()) {
    return Fail(2, ToolText("IDS_CLI_SCALE_NEEDS_REPORT", {"--scale-um", "--report"}));
  }
  // Only a typed scale is checked, as the default 0 has its own meaning: a scale taken from the
  // data.
  if (o.scale_given && !CheckScale(o.scale_um, &error)) return Fail(2, error);
  if (!JudgeInput(o.file, &error).Usable()) return Fail(2, error);
  const std::wstring path = AbsolutePath(o.file);
  WarnOnOtherField(o.file, path, o.field);
  tagLmcPar card;
  if (!CardThrough(&path, o.field, &card)) {
    return Fail(1, ToolText("IDS_WORK_ENGINE_CANNOT_USE", {o.file}));
  }
  SimLab lab(o.field, o.seed);
  std::vector<LandedPoint> landed;
  const bool board = o.frame == "board";
  // The single landings are collected only when the picture or the board frame needs them;
  // otherwise the statistics are enough.
  ErrorStats e = VerifyGrid(lab, card, o.grid, o.area, o.field,
                            o.report.empty() && !board ? nullptr : &landed);
  orv::RigidMotion motion;
  // The statistics are worked out again from the moved landings, so the printed figures and the
  // picture share one frame.
  if (board) {
    landed = InBoardFrame(landed, o.area, &motion);
    e = StatsOf(landed, o.area);
  }
  const char* um = orv::MicrometreUnit();
  const std::string frame = ToolText(board ? "IDS_SIM_FRAME_BOARD" : "IDS_SIM_FRAME_GALVO");
  std::printf("%s\n", ToolText("IDS_SIM_AREA_ERRORS",
                               {Fixed("%g", o.area), std::to_string(e.area_points),
                                Fixed("%.1f", e.area_rms_um), um, Fixed("%.1f", e.area_max_um),
                                frame})
                          .c_str());
  std::printf("%s\n", ToolText("IDS_SIM_FIELD_ERRORS",
                               {Fixed("%g", o.field), std::to_string(e.field_points),
                                Fixed("%.1f", e.field_rms_um), um, Fixed("%.1f", e.field_max_um),
                                frame})
                          .c_str());
  // The offset is printed in mm and the turn in milliradians: 0.005 rad shows as 5.00.
  if (board) {
    std::printf("%s\n", ToolText("IDS_SIM_BOARD_LIES",
                                 {Fixed("%.3f", motion.dx_mm), Fixed("%.3f", motion.dy_mm),
                                  Fixed("%.2f", motion.turn_rad * 1000.0)})
                            .c_str());
  }
  // The call takes pointers to e and landed, which live until it returns. Its status becomes that
  // of the command.
  if (!o.report.empty()) {
    return CallVerifyReport({o.file, o.report, o.area, o.field, o.seed, o.scale_um, &e, &landed});
  }
  return 0;
}

}  // namespace

// Parsing happens after this function has returned, so the callbacks and runs hold the option
// structs through shared pointers. The group itself gets no run, so main answers a bare "sim" with
// its help and status 2.
void AddSimCommand(CLI::App& app) {
  CLI::App* sim = app.add_subcommand("sim", HelpText(orv::Fault("IDS_CLI_CMD_SIM")));

  CLI::App* measure =
      sim->add_subcommand("measure", HelpText(orv::Fault("IDS_CLI_CMD_SIM_MEASURE")));
  auto m = std::make_shared<MeasureOptions>();
  AddPointsOption(measure, &m->points);
  AddAreaOption(measure, &m->area);
  AddFieldOption(measure, &m->field);
  measure->add_option("--through", m->through, HelpText(orv::Fault("IDS_CLI_OPT_MEASURE_THROUGH")))
      ->type_name("FILE.cor");
  AddSeedOption(measure, &m->seed);
  measure
      ->add_option("--noise", m->noise, HelpText(orv::Fault("IDS_CLI_OPT_MEASURE_NOISE")))
      ->type_name("MM")
      ->check(DecimalNumber("IDS_CLI_VALUE_DISTANCE_MM"))
      ->each([m](const std::string&) { m->noise_given = true; });
  measure->footer(HelpText(orv::Fault(
      "IDS_CLI_HELP_EXAMPLE", {"orvcali sim measure --points 9 --area 80 --field 100 > measured.txt"})));
  SetRun(measure, [m] { return RunMeasure(*m); });

  CLI::App* verify = sim->add_subcommand("verify", HelpText(orv::Fault("IDS_CLI_CMD_SIM_VERIFY")));
  auto v = std::make_shared<VerifyOptions>();
  verify->add_option("FILE", v->file, HelpText(orv::Fault("IDS_CLI_OPT_VERIFY_FILE")))
      ->type_name("")
      ->required();
  AddAreaOption(verify, &v->area);
  AddFieldOption(verify, &v->field);
  verify
      ->add_option("--grid", v->grid, HelpText(orv::Fault("IDS_CLI_OPT_VERIFY_GRID")))
      ->type_name("N")
      ->check(WholeNumber("IDS_CLI_VALUE_POINT_COUNT"));
  AddSeedOption(verify, &v->seed);
  verify->add_option("--frame", v->frame, HelpText(orv::Fault("IDS_CLI_OPT_VERIFY_FRAME")))
      ->type_name("galvo|board")
      ->check(CLI::Validator(
          [](std::string& text) -> std::string {
            // An empty result tells CLI11 that the value is accepted. RunVerify relies on this
            // check: it compares with "board" only and takes anything else as "galvo".
            return text == "galvo" || text == "board"
                       ? ""
                       : ToolText("IDS_CLI_EXPECTED",
                                  {ToolText("IDS_CLI_VALUE_ONE_OF", {"galvo, board"}), text});
          },
          ""));
  verify
      ->add_option("--report", v->report, HelpText(orv::Fault("IDS_CLI_OPT_VERIFY_REPORT")))
      ->type_name("OUT.svg|OUT.png");
  verify
      ->add_option("--scale-um", v->scale_um, HelpText(orv::Fault("IDS_CLI_OPT_VERIFY_SCALE")))
      ->type_name("UM")
      ->check(DecimalNumber("IDS_CLI_VALUE_SIZE_UM", "µm"))
      ->each([v](const std::string&) { v->scale_given = true; });
  verify->footer(HelpText({orv::Fault("IDS_CLI_FOOT_VERIFY_FIELD"),
                           orv::Fault("IDS_CLI_HELP_EXAMPLE",
                                      {"orvcali sim verify field.cor --area 80 --field 100"})}));
  AddQuietOption(verify);
  SetRun(verify, [v] { return RunVerify(*v); });

  AddSimCcdCommand(sim);
}

}  // namespace orvcali
