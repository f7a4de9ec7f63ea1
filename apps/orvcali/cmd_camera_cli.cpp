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
  const size_t x = text.find_first_of("xX");
  const auto c = ParseNumber(text.substr(0, x));
  const auto r = x == std::string::npos ? std::nullopt : ParseNumber(text.substr(x + 1));
  if (!c || !r || *c != std::floor(*c) || *r != std::floor(*r) || *c > 1000 || *r > 1000) {
    *error = ToolText("IDS_CLI_BOARD_FORM", {option});
    return false;
  }
  *cols = static_cast<int>(*c);
  *rows = static_cast<int>(*r);
  return true;
}

}  // namespace

void AddCameraCommand(CLI::App& app) {
  CLI::App* camera = app.add_subcommand(
      "camera",
      "the camera's calibration on a chessboard, the board's plane under the galvo and the marks "
      "of a sheet measured in its pictures (commands: calibrate, plane, marks)");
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
  auto* output = calibrate
                     ->add_option("-o,--output", o->out,
                                  "write the lens to FILE in the form the vision service stores "
                                  "(camera.yml); the board stage (camera plane, or the CCD "
                                  "wizard's camera calibration) keeps it and fits only the "
                                  "board's plane")
                     ->type_name("FILE");
  calibrate
      ->add_option("--calibration", o->calibration,
                   "write the lens to camera.yml in DIR, the vision service's folder where the "
                   "CCD wizard, camera plane and camera marks find it (made when missing)")
      ->type_name("DIR")
      ->excludes(output);
  AddQuietOption(calibrate);
  calibrate
      ->add_option("PICTURES", o->pictures,
                   "picture files, or capture sources such as a video or shot%02d.png")
      ->required();
  SetRun(calibrate, [o, board] {
    std::string error;
    if (!ParseBoard("--board", *board, &o->cols, &o->rows, &error)) return Fail(2, error);
    return CallCameraCalibrate(*o);
  });

  CLI::App* plane = camera->add_subcommand(
      "plane",
      "fit the board's plane under the galvo from one picture of the board lying flat, as the "
      "CCD wizard's first stage does, and store it in DIR's camera.yml: through the lens there "
      "(camera calibrate --calibration DIR), or with a lens fitted from this one view");
  auto p = std::make_shared<CameraPlaneOptions>();
  auto plane_board = std::make_shared<std::string>();
  plane
      ->add_option("--calibration", p->calibration,
                   "the vision service's folder (camera.yml, vision.yml), made when missing")
      ->required()
      ->type_name("DIR");
  plane
      ->add_option("--board", *plane_board,
                   "inner corners of the board, e.g. 22x19 (default: the folder's, 22x19)")
      ->type_name("COLSxROWS");
  plane->add_option("--spacing", p->spacing, "the board's square size in mm (default: the folder's, 5)")
      ->check(DecimalNumber("IDS_CLI_VALUE_SIZE_MM"))
      ->type_name("MM");
  AddQuietOption(plane);
  plane->add_option("PICTURE", p->picture, "one picture of the board lying flat under the galvo")
      ->required();
  SetRun(plane, [p, plane_board] {
    if (!plane_board->empty()) {
      std::string error;
      if (!ParseBoard("--board", *plane_board, &p->cols, &p->rows, &error)) return Fail(2, error);
      if (p->cols < 3 || p->rows < 3 || p->cols > 100 || p->rows > 100) {
        return Fail(2, ToolText("IDS_CLI_BOARD_SMALL", {"--board"}));
      }
    }
    if (p->spacing != 0 && !(p->spacing >= 0.1 && p->spacing <= 1000)) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%g", p->spacing);
      return Fail(2, ToolText("IDS_CLI_SPACING_RANGE", {"--spacing", buf}));
    }
    return CallCameraPlane(*p);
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
                   "vision.yml), as the CCD wizard, camera plane or sim ccd stores it")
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
