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

void AddCameraCommand(CLI::App& app) {
  using orv::Fault;
  CLI::App* camera = app.add_subcommand("camera", HelpText(Fault("IDS_CLI_CMD_CAMERA")));
  CLI::App* calibrate =
      camera->add_subcommand("calibrate", HelpText(Fault("IDS_CLI_CMD_CAMERA_CALIBRATE")));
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
  calibrate
      ->add_option("-o,--output", o->out, HelpText(Fault("IDS_CLI_OPT_CALIBRATE_OUTPUT")))
      ->type_name("FILE");
  AddQuietOption(calibrate);
  calibrate
      ->add_option("PICTURES", o->pictures, HelpText(Fault("IDS_CLI_OPT_CALIBRATE_PICTURES")))
      ->required();
  SetRun(calibrate, [o, board] {
    const size_t x = board->find_first_of("xX");
    const auto cols = ParseNumber(board->substr(0, x));
    const auto rows = x == std::string::npos ? std::nullopt : ParseNumber(board->substr(x + 1));
    if (!cols || !rows || *cols != std::floor(*cols) || *rows != std::floor(*rows) ||
        *cols > 1000 || *rows > 1000) {
      return Fail(2, ToolText("IDS_CLI_BOARD_FORM", {"--board"}));
    }
    o->cols = static_cast<int>(*cols);
    o->rows = static_cast<int>(*rows);
    return CallCameraCalibrate(*o);
  });

  CLI::App* marks = camera->add_subcommand("marks", HelpText(Fault("IDS_CLI_CMD_CAMERA_MARKS")));
  auto m = std::make_shared<CameraMarksOptions>();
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
    if (!CheckPoints(m->points, &error) || !CheckSize("--area", m->area, 1e-3, 1e4, &error)) {
      return Fail(2, error);
    }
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
  auto camera_seed = std::make_shared<std::optional<uint64_t>>();
  AddSeedOption(ccd, &o->head_seed);
  ccd->add_option("--camera-seed", *camera_seed, HelpText(Fault("IDS_CLI_OPT_CCD_CAMERA_SEED")))
      ->type_name("C")
      ->check(SeedNumber());
  ccd->add_option("-o,--output,--out", o->out, HelpText(Fault("IDS_CLI_OPT_CCD_OUTPUT")))
      ->type_name("DIR");
  auto realism = std::make_shared<std::string>("0");
  ccd->add_option("--realism", *realism,
                  HelpText(Fault("IDS_CLI_OPT_CCD_REALISM",
                                 {"width,edges,rim,gaps,texture,dust,light,defocus,jpeg,board"})))
      ->type_name("N|LIST");
  AddQuietOption(ccd);
  SetRun(ccd, [o, camera_seed, realism] {
    o->camera_seed = camera_seed->value_or(o->head_seed);
    std::string why;
    if (!orv::sim::ParseRealism(*realism, &o->realism, &why)) return Fail(2, "--realism: " + why);
    return CallSimCcd(*o);
  });
}

}  // namespace orvcali
