// orvcali camera plane: the CCD wizard's board stage on one picture, for those who calibrate
// without the wizard. The vision service itself runs it (CalibCCD) on the picture, in the
// folder given: with the lens of a multi-view calibration there (camera calibrate
// --calibration DIR) it fits only the board's pose and plane; without one, a lens from this one
// view. The result is the folder's camera.yml, which camera marks and the wizard use.
#include <cmath>
#include <cstdio>
#include <memory>
#include <opencv2/core/utils/logger.hpp>
#include <string>

#include "apps/orvcali/camera_common.h"
#include "apps/orvcali/cli_args.h"
#include "apps/orvcali/cli_io.h"
#include "apps/orvcali/cli_text.h"
#include "apps/orvcali/cmd_camera.h"
#include "apps/orvcali/fault_text.h"
#include "apps/orvcali/tool_library.h"
#include "platform/files.h"
#include "platform/text_codec.h"
#include "vision/opencv_vision.h"

namespace orvcali {

namespace {

// The camera of the board stage: the one picture given.
class OnePicture : public orv::vision::FrameSource {
 public:
  explicit OnePicture(cv::Mat picture) : picture_(std::move(picture)) {}
  bool Grab(cv::Mat* gray) override {
    *gray = picture_;
    return true;
  }
  std::string Describe() const override { return "the picture given"; }

 private:
  cv::Mat picture_;
};

std::string Number(const char* format, double v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

}  // namespace

int CameraPlane(const CameraPlaneOptions& o) {
  cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
  std::wstring folder;
  std::string error;
  if (!MakeOutputFolder("--calibration", o.calibration, &folder, &error)) return Fail(2, error);
  // Exactly one picture: the board lying flat under the galvo.
  cv::Mat picture;
  int pictures = 0;
  if (!ForEachPicture(
          o.picture,
          [&](const std::string&, const cv::Mat& gray) {
            if (pictures++ == 0) picture = gray.clone();
          },
          &error)) {
    return Fail(2, o.picture + ": " + error);
  }
  if (pictures != 1) return Fail(2, ToolText("IDS_PLANE_ONE_PICTURE", {o.picture, std::to_string(pictures)}));

  orv::vision::OpenCvVision vision(std::make_unique<OnePicture>(picture), folder);
  if (!vision.LastError().empty()) Warn(o.calibration + "/" + vision.LastError());
  if (o.cols > 0) vision.SetBoard(o.cols, o.rows);
  if (o.spacing > 0) vision.SetCalibSpace(static_cast<float>(o.spacing));
  if (o.cols > 0 || o.spacing > 0) {
    const std::string before = vision.LastError();
    vision.SaveParam();  // the wizard and camera marks see the same board
    if (vision.LastError() != before) return Fail(FailedWorkStatus(), vision.LastError());
  }
  const std::optional<orv::vision::BoardCalibration> lens = vision.Lens();
  const bool had_npoints = vision.HasNpoints();
  if (vision.CalibCCD() == 0) {
    return Fail(FailedWorkStatus(), ToolText("IDS_PLANE_FAILED", {o.picture, vision.LastError()}));
  }
  const orv::vision::BoardCalibration cal = *vision.Calibration();
  auto line = [](const std::string& text) { std::printf("%s\n", text.c_str()); };
  if (lens) {
    line(ToolText("IDS_PLANE_LENS_KEPT", {std::to_string(lens->views), Number("%.3f", lens->rms_px)}));
  } else {
    line(ToolText("IDS_PLANE_LENS_ONE_VIEW", {Number("%.3f", cal.rms_px), o.calibration}));
  }
  line(ToolText("IDS_PLANE_BOARD", {Number("%.1f", 1000 * cal.plane_rms_mm),
                                    Number("%.0f", 100 * cal.coverage),
                                    Number("%.1f", 1000 * cal.turn_rad)}));
  if (lens) {
    line(ToolText("IDS_PLANE_TILT", {Number("%.2f", 1000 * cal.tilt_rad)}));
  } else {
    line(ToolText("IDS_PLANE_SLANT", {Number("%.2f", 1e4 * cal.Slant())}));
  }
  if (had_npoints) line(ToolText("IDS_PLANE_NPOINTS_GONE"));
  Wrote(o.calibration + "/camera.yml");
  return 0;
}

}  // namespace orvcali

// The entry the tool looks up when it loads this library (tool_library.h).
extern "C" ORVCALI_TOOL_ENTRY int OrvCaliCameraPlane(const orvcali::CameraPlaneOptions* options,
                                                     const char* command, int quiet) {
  orvcali::SetCommandName(command);
  orvcali::SetQuiet(quiet != 0);
  return orvcali::CameraPlane(*options);
}
