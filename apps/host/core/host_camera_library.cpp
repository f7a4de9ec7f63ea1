// libOrvHostCamera: the host's camera (host_camera.h) on the vision library and the simulated
// camera.
#include <algorithm>
#include <memory>
#include <optional>

#include "apps/host/core/host_camera.h"
#include "vision/sim/host_vision.h"
#include "vision/sim/sim_frame_source.h"

namespace {

class VisionCamera : public HostCamera {
 public:
  explicit VisionCamera(const orv::host::WorkSurface* surface)
      : vision_(orv::vision::MakeHostVision(surface)),
        sim_(dynamic_cast<orv::vision::SimFrameSource*>(&vision_->Source())) {}

  RADUvevez* Service() override { return vision_.get(); }
  std::string Describe() override { return vision_->Source().Describe(); }

  bool PointToCommand(double fx, double fy, double* x, double* y) override {
    const std::optional<orv::vision::BoardCalibration> cal = vision_->Calibration();
    if (!cal) return false;  // the camera is not calibrated: a point means nothing yet
    // A pixel of the full picture (pixel centres at whole numbers).
    const cv::Size full = cal->image_size;
    return vision_->PixelToCommand(fx * full.width - 0.5, fy * full.height - 0.5, x, y);
  }
  bool HasNpoints() override { return vision_->HasNpoints(); }

  bool Simulated() override { return sim_ != nullptr; }
  void PlaceBoard() override {
    if (sim_ != nullptr) sim_->PlaceBoard();
  }
  void RemoveBoard() override {
    if (sim_ != nullptr) sim_->RemoveBoard();
  }
  bool BoardPlaced() override { return sim_ != nullptr && sim_->BoardPlaced(); }

 private:
  std::unique_ptr<orv::vision::OpenCvVision> vision_;
  orv::vision::SimFrameSource* sim_;
};

}  // namespace

extern "C" ORV_HOST_CAMERA_ENTRY HostCamera* OrvHostCameraMake(
    const orv::host::WorkSurface* surface) {
  return new VisionCamera(surface);
}
