// The camera commands of orvcali, as functions of plain options (the parser fills them): the
// board calibration on pictures from any camera, the marks of a sheet measured in pictures of a
// calibrated camera, and the camera road on the simulation. Each
// returns the exit status (0, 1 the work failed, 2 bad usage or input). One thread.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>
#include <vector>

namespace orvcali {

struct CameraCalibrateOptions {
  int cols = 0, rows = 0;             // inner corners of the chessboard
  double spacing = 0;                 // mm
  bool json = false;                  // one JSON object instead of the text
  std::vector<std::string> pictures;  // files, or cv::VideoCapture sources such as shot%02d.png
  std::string out;  // where to write the calibration in the vision service's form; empty: not
  std::string calibration;  // the vision service's folder: the lens goes to its camera.yml
};
int CameraCalibrate(const CameraCalibrateOptions& options);

struct CameraPlaneOptions {
  std::string calibration;  // the vision service's folder (camera.yml, vision.yml)
  int cols = 0, rows = 0;   // the board's inner corners; 0: the folder's (vision.yml)
  double spacing = 0;       // mm; 0: the folder's
  std::string picture;      // one picture of the board lying flat under the galvo
};
// The board stage of the CCD wizard on one picture: the board's plane through the folder's lens
// (or a lens fitted from this view), stored in the folder's camera.yml.
int CameraPlane(const CameraPlaneOptions& options);

struct SimCcdOptions {
  uint64_t head_seed = 1;
  uint64_t camera_seed = 1;  // also the board's placement
  double field = 100.0, area = 80.0;
  std::string out;  // folder for the files; empty: a new one in the temporary folder
  unsigned realism = 0;  // the simulated camera's realistic effects (sim/realism.h)
};
// Prints the camera's measuring error and each round's result in the board's frame.
int SimCcd(const SimCcdOptions& options);

struct CameraMarksOptions {
  std::string calibration;            // the vision service's folder (camera.yml)
  int points = 0;                     // marks per side
  double area = 80.0;                 // mm, the marks' extent (the record's default ValSize)
  bool json = false;                  // one JSON object on standard output
  std::vector<std::string> pictures;  // files or patterns, of one sheet
  std::string out;                    // the measured-value file; empty or "-": standard output
};
// Measures the sheet's marks and writes the measured-value file; the per-mark quality goes to
// standard error.
int CameraMarks(const CameraMarksOptions& options);

// The same work run by the camera library, loaded on the first call (tool_library.h): the
// status of the run, or 1 when the library cannot be loaded (the message says why).
int CallCameraCalibrate(const CameraCalibrateOptions& options);
int CallSimCcd(const SimCcdOptions& options);
int CallCameraMarks(const CameraMarksOptions& options);
int CallCameraPlane(const CameraPlaneOptions& options);

// Registration on the tool's parser: "camera calibrate", "camera plane" and "camera marks" on the
// tool, "ccd" under "sim".
void AddCameraCommand(CLI::App& app);
void AddSimCcdCommand(CLI::App* sim);

}  // namespace orvcali
