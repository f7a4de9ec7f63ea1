// The camera commands on the tool's parser: "camera calibrate", "camera marks" and "sim ccd". Their
// work is done by the camera library (libOrvCaliCamera, cmd_camera.cpp, cmd_camera_marks.cpp),
// which links OpenCV and is loaded only when one of them runs (tool_library.h), so that the other
// commands start without it.
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "apps/orvcali/cli_args.h"
#include "apps/orvcali/cli_text.h"
#include "apps/orvcali/cmd_camera.h"
#include "record/galvo_cal_record.h"
#include "sim/realism.h"

namespace orvcali {

namespace {

// COLSxROWS as whole numbers up to 1000; false with *error naming option.
bool ParseBoard(const char* option, const std::string& text, int* cols, int* rows,
                std::string* error) {
  // The text is split at the first x of either case, so 11x8 gives 11 and 8. Without a separator c
  // is read from the whole text and r stays empty, which the test below refuses.
  const size_t x = text.find_first_of("xX");
  const auto c = ParseNumber(text.substr(0, x));
  const auto r = x == std::string::npos ? std::nullopt : ParseNumber(text.substr(x + 1));
  // The floor comparison refuses 7.5x8 instead of letting the casts cut it to 7 by 8. Only the
  // upper limit is tested here; the minimum of 3 corners is the callers' rule.
  if (!c || !r || *c != std::floor(*c) || *r != std::floor(*r) || *c > 1000 || *r > 1000) {
    *error = ToolText("IDS_CLI_BOARD_FORM", {option});
    // cols and rows keep their former values on failure, since they are written only after both
    // numbers have passed.
    return false;
  }
  *cols = static_cast<int>(*c);
  *rows = static_cast<int>(*r);
  return true;
}

}  // namespace

void AddCameraCommand(CLI::App& app) {
  using orv::Fault;
  CLI::App* camera = app.add_subcommand("camera", HelpText(Fault("IDS_CLI_CMD_CAMERA")));
  CLI::App* calibrate =
      camera->add_subcommand("calibrate", HelpText(Fault("IDS_CLI_CMD_CAMERA_CALIBRATE")));
  // CLI11 keeps references to these fields and fills them while parsing, after this function has
  // returned. The callback's copies of the shared pointers keep the targets alive until then.
  auto o = std::make_shared<CameraCalibrateOptions>();
  auto board = std::make_shared<std::string>();
  calibrate->add_option("--board", *board, HelpText(Fault("IDS_CLI_OPT_CALIBRATE_BOARD")))
      ->required()
      ->type_name("COLSxROWS");
  calibrate->add_option("--spacing", o->spacing, HelpText(Fault("IDS_CLI_OPT_CALIBRATE_SPACING")))
      ->required()
      ->check(DecimalNumber("IDS_CLI_VALUE_SIZE_MM"))
      ->type_name("MM");
  calibrate->add_flag("--json", o->json, HelpText(Fault("IDS_CLI_OPT_CALIBRATE_JSON")));
  auto* output =
      calibrate->add_option("-o,--output", o->out, HelpText(Fault("IDS_CLI_OPT_CALIBRATE_OUTPUT")))
          ->type_name("FILE");
  // Both options decide where the lens is written, and CameraCalibrate lets the folder replace the
  // -o path, so the parser refuses the pair.
  calibrate
      ->add_option("--calibration", o->calibration,
                   HelpText(Fault("IDS_CLI_OPT_CALIBRATE_CALIBRATION")))
      ->type_name("DIR")
      ->excludes(output);
  AddQuietOption(calibrate);
  calibrate
      ->add_option("PICTURES", o->pictures, HelpText(Fault("IDS_CLI_OPT_CALIBRATE_PICTURES")))
      ->required();
  SetRun(calibrate, [o, board] {
    std::string error;
    // The board's form is settled before the camera library is loaded. The minimum size and the
    // spacing range are tested inside CameraCalibrate.
    if (!ParseBoard("--board", *board, &o->cols, &o->rows, &error)) return Fail(2, error);
    return CallCameraCalibrate(*o);
  });

  CLI::App* plane = camera->add_subcommand("plane", HelpText(Fault("IDS_CLI_CMD_CAMERA_PLANE")));
  auto p = std::make_shared<CameraPlaneOptions>();
  auto plane_board = std::make_shared<std::string>();
  plane
      ->add_option("--calibration", p->calibration, HelpText(Fault("IDS_CLI_OPT_PLANE_CALIBRATION")))
      ->required()
      ->type_name("DIR");
  plane
      ->add_option("--board", *plane_board, HelpText(Fault("IDS_CLI_OPT_PLANE_BOARD")))
      ->type_name("COLSxROWS");
  // The option itself is kept because the value cannot show whether it was given: an omitted
  // --spacing and --spacing 0 both leave 0. The callback asks count() to tell them apart.
  CLI::Option* plane_spacing =
      plane->add_option("--spacing", p->spacing, HelpText(Fault("IDS_CLI_OPT_PLANE_SPACING")))
          ->check(DecimalNumber("IDS_CLI_VALUE_SIZE_MM"))
          ->type_name("MM");
  AddQuietOption(plane);
  plane->add_option("PICTURE", p->picture, HelpText(Fault("IDS_CLI_OPT_PLANE_PICTURE")))
      ->required();
  SetRun(plane, [p, plane_board, plane_spacing] {
    // Without --board the counts stay 0 by 0, which stands for the board noted in the folder.
    if (!plane_board->empty()) {
      std::string error;
      if (!ParseBoard("--board", *plane_board, &p->cols, &p->rows, &error)) return Fail(2, error);
      // This range is narrower than ParseBoard's: 101x8 parses but is refused here, as is 2x8.
      if (p->cols < 3 || p->rows < 3 || p->cols > 100 || p->rows > 100) {
        return Fail(2, ToolText("IDS_CLI_BOARD_SMALL", {"--board"}));
      }
    }
    // An omitted spacing passes on as 0, while a typed 0 is refused with status 2. The negated
    // form also refuses NaN, for which both comparisons are false.
    if (plane_spacing->count() > 0 && !(p->spacing >= 0.1 && p->spacing <= 1000)) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%g", p->spacing);
      return Fail(2, ToolText("IDS_CLI_SPACING_RANGE", {"--spacing", buf}));
    }
    return CallCameraPlane(*p);
  });

  CLI::App* marks = camera->add_subcommand("marks", HelpText(Fault("IDS_CLI_CMD_CAMERA_MARKS")));
  auto m = std::make_shared<CameraMarksOptions>();
  // This must come before --area is registered, because its help text formats the value m->area
  // holds at that moment as the default.
  m->area = GalvoCalRecord().ValSize;  // the point table's default area
  marks->add_option("--calibration", m->calibration, HelpText(Fault("IDS_CLI_OPT_MARKS_CALIBRATION")))
      ->required()
      ->type_name("DIR");
  AddPointsOption(marks, &m->points);
  marks->add_option("--area", m->area, HelpText(Fault("IDS_CLI_OPT_MARKS_AREA", {Fixed("%g", m->area)})))
      ->type_name("V")
      ->check(DecimalNumber("IDS_CLI_VALUE_SIZE_MM"));
  marks->add_flag("--json", m->json, HelpText(Fault("IDS_CLI_OPT_MARKS_JSON")));
  AddOutputOption(marks, &m->out, Fault("IDS_CLI_OPT_MARKS_OUTPUT"));
  AddQuietOption(marks);
  marks
      ->add_option("PICTURES", m->pictures, HelpText(Fault("IDS_CLI_OPT_MARKS_PICTURES")))
      ->required();
  SetRun(marks, [m] {
    std::string error;
    // The first failing check ends the test, so error holds the message of that one alone.
    if (!CheckPoints(m->points, &error) || !CheckSize("--area", m->area, 1e-3, 1e4, &error)) {
      return Fail(2, error);
    }
    // The JSON object and the measured values would otherwise both go to standard output.
    if (m->json && m->out == "-") {
      return Fail(2, ToolText("IDS_CAM_JSON_STDOUT", {"--json", "-o FILE"}));
    }
    return CallCameraMarks(*m);
  });
}

void AddSimCcdCommand(CLI::App* sim) {
  using orv::Fault;
  CLI::App* ccd = sim->add_subcommand("ccd", HelpText(Fault("IDS_CLI_CMD_SIM_CCD")));
  auto o = std::make_shared<SimCcdOptions>();
  // The optional tells an omitted seed from a typed 0.
  auto camera_seed = std::make_shared<std::optional<uint64_t>>();
  AddSeedOption(ccd, &o->head_seed);
  ccd->add_option("--camera-seed", *camera_seed, HelpText(Fault("IDS_CLI_OPT_CCD_CAMERA_SEED")))
      ->type_name("C")
      ->check(SeedNumber());
  ccd->add_option("-o,--output,--out", o->out, HelpText(Fault("IDS_CLI_OPT_CCD_OUTPUT")))
      ->type_name("DIR");
  // An omitted option still goes through ParseRealism, as the text 0.
  auto realism = std::make_shared<std::string>("0");
  ccd->add_option("--realism", *realism,
                  HelpText(Fault("IDS_CLI_OPT_CCD_REALISM",
                                 {"width,edges,rim,gaps,texture,dust,light,defocus,jpeg,board"})))
      ->type_name("N|LIST");
  AddQuietOption(ccd);
  SetRun(ccd, [o, camera_seed, realism] {
    // With head seed 7 and no camera seed both are 7; a typed camera seed of 0 stays 0.
    o->camera_seed = camera_seed->value_or(o->head_seed);
    std::string why;
    if (!orv::sim::ParseRealism(*realism, &o->realism, &why)) return Fail(2, "--realism: " + why);
    return CallSimCcd(*o);
  });
}

}  // namespace orvcali
