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
  CLI::App* camera = app.add_subcommand(
      "camera",
      "the camera's calibration on a chessboard and the marks of a sheet measured in its "
      "pictures (commands: calibrate, marks)");
  CLI::App* calibrate = camera->add_subcommand(
      "calibrate",
      "calibrate a camera on pictures of a chessboard: prints the views used, the reprojection "
      "error in pixels, the intrinsics, the distortion and the pictures with no board found");
  auto o = std::make_shared<CameraCalibrateOptions>();
  auto board = std::make_shared<std::string>();
  calibrate->add_option("--board", *board, "inner corners of the chessboard, e.g. 9x6")
      ->required()
      ->type_name("COLSxROWS");
  calibrate->add_option("--spacing", o->spacing, "the chessboard's square size in mm")
      ->required()
      ->check(DecimalNumber("IDS_CLI_VALUE_SIZE_MM"))
      ->type_name("MM");
  calibrate->add_flag("--json", o->json,
                      "print one JSON object: views, rms_px, fx, fy, cx, cy, k1, k2, p1, p2, k3, "
                      "missed");
  calibrate
      ->add_option("-o,--output", o->out,
                   "write the calibration to FILE in the form the vision service stores "
                   "(camera.yml)")
      ->type_name("FILE");
  AddQuietOption(calibrate);
  calibrate
      ->add_option("PICTURES", o->pictures,
                   "picture files, or capture sources such as a video or shot%02d.png")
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

  CLI::App* marks = camera->add_subcommand(
      "marks",
      "measure the N x N marks of a calibration sheet in pictures taken with a calibrated camera "
      "and write the measured-value file for fit and the verification dialog's import (\"N X Y\" "
      "in mm, rows numbered as the dialog numbers them); the quality of each mark goes to "
      "standard error");
  auto m = std::make_shared<CameraMarksOptions>();
  m->area = GalvoCalRecord().ValSize;  // the point table's default area
  char area_help[120];
  std::snprintf(area_help, sizeof area_help,
                "the side of the grid of marks in mm, as it was marked (default %g)", m->area);
  marks
      ->add_option("--calibration", m->calibration,
                   "the vision service's folder with the camera's board calibration (camera.yml, "
                   "vision.yml), as the CCD wizard or sim ccd stores it")
      ->required()
      ->type_name("DIR");
  AddPointsOption(marks, &m->points);
  marks->add_option("--area", m->area, area_help)
      ->type_name("V")
      ->check(DecimalNumber("IDS_CLI_VALUE_SIZE_MM"));
  marks->add_flag("--json", m->json,
                  "print one JSON object: points, area, pictures, noise_um, output and per mark "
                  "x, y, strength, scatter_um; on failure error and faults");
  AddOutputOption(marks, &m->out, "the measured-value file written (default: standard output)");
  AddQuietOption(marks);
  marks
      ->add_option("PICTURES", m->pictures,
                   "pictures of the one sheet (files, or a pattern such as shot%02d.png); "
                   "several are averaged")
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
  CLI::App* ccd = sim->add_subcommand(
      "ccd",
      "the camera road on the simulated head and camera: board calibration, 3 x 3 and 9 x 9 "
      "rounds measured by the camera, the nine-point transform; errors in µm in the board's "
      "frame against the simulation's truth");
  auto o = std::make_shared<SimCcdOptions>();
  auto camera_seed = std::make_shared<std::optional<uint64_t>>();
  AddSeedOption(ccd, &o->head_seed);
  ccd->add_option("--camera-seed", *camera_seed,
                  "seed of the camera's pose and lens and of the board's placement (default: the "
                  "head's seed)")
      ->type_name("C")
      ->check(SeedNumber());
  ccd->add_option("-o,--output,--out", o->out,
                  "folder for the correction files and the camera's files, created when missing "
                  "(default: a new folder in the temporary folder)")
      ->type_name("DIR");
  auto realism = std::make_shared<std::string>("0");
  ccd->add_option("--realism", *realism,
                  "the camera's pictures: 0 ideal (default), 1 or all with every realistic "
                  "effect, or effects by name: width,edges,rim,gaps,texture,dust,light,defocus,"
                  "jpeg,board (metal: a brushed plate instead of paper)")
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
