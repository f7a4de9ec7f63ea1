/*
 * Fetches frames from the camera's service, either on the spot or through a future, and maps
 * between a view and the picture. Drawing and clicking share Fit, so both agree on where the
 * picture lies.
 */
#include "apps/host/core/camera_picture.h"

#include <algorithm>

#include "apps/host/core/host_camera.h"
#include "framework/window_state.h"

namespace orv::host_app {

CameraPicture::Frame CameraPicture::Take(HostCamera* camera) {
  Frame frame;
  if (camera == nullptr) return frame;
  bool del = false;
  VisionBitmap* bmp = camera->Service()->GetWorkerBmp(del);
  if (bmp == nullptr) return frame;
  frame = {true, bmp->width, bmp->height, bmp->pixels};
  // del says the bitmap is the caller's to delete; its pixels were copied into frame first.
  if (del) delete bmp;
  return frame;
}

bool CameraPicture::Next() {
  // get() blocks until the frame has come and leaves the future invalid, so later calls take
  // frames directly.
  Frame frame = ahead_.valid() ? ahead_.get() : Take(camera_);
  if (!frame.taken) return false;
  width_ = frame.width;
  height_ = frame.height;
  pixels_ = std::move(frame.pixels);
  return true;
}

void CameraPicture::AskAhead() {
  if (camera_ != nullptr && !ahead_.valid())
    ahead_ = std::async(std::launch::async, Take, camera_);
}

CameraPicture::Place CameraPicture::Fit(int width, int height) const {
  if (Empty() || width <= 0 || height <= 0) return {};
  // A 640x480 picture in an 800x480 view: the scale is min(1.25, 1) = 1, so it is 640 wide and
  // starts at x = 80.
  const double scale = std::min(width / static_cast<double>(width_),
                                height / static_cast<double>(height_));
  const double w = width_ * scale, h = height_ * scale;
  return {(width - w) / 2, (height - h) / 2, w, h};
}

bool CameraPicture::ClickToField(double px, double py, int width, int height, double* x,
                                 double* y) const {
  // An empty picture gives width 0, which also keeps a null camera from being used below.
  const Place r = Fit(width, height);
  if (r.width <= 0 || px < r.x || py < r.y || px > r.x + r.width || py > r.y + r.height)
    return false;
  return camera_->PointToCommand((px - r.x) / r.width, (py - r.y) / r.height, x, y);
}

}  // namespace orv::host_app
