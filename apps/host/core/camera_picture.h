// CameraPicture: the host camera's live picture as the host's window shows it, for both
// toolkits: the latest frame of the vision service (GetWorkerBmp, as the CCD wizard draws it),
// where it sits in a view of any size (its aspect kept), and where a click on it asks the beam
// to mark so that the mark lands where the camera sees the clicked point.
// GUI thread (a frame asked for ahead is rendered on a thread of its own); the camera (may be
// null: no picture) outlives it.
#pragma once

#include <cstdint>
#include <future>
#include <vector>

class HostCamera;

namespace orv::host_app {

class CameraPicture {
 public:
  explicit CameraPicture(HostCamera* camera) : camera_(camera) {}

  // Takes the service's current frame; false when there is none (the picture stays as it was).
  // A frame asked for ahead is the one taken, once it has come.
  bool Next();
  // Asks for the next frame now, on a thread of its own, so that the window is built meanwhile
  // (a simulated camera's first picture takes a while to render).
  void AskAhead();
  bool Asked() const { return ahead_.valid(); }
  bool Empty() const { return width_ <= 0; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // 0xAARRGGBB, rows from the top (a 32-bit bottom-up-free DIB or Qt's RGB32 alike).
  const std::vector<uint32_t>& Pixels() const { return pixels_; }

  struct Place {
    double x = 0, y = 0, width = 0, height = 0;
  };
  // Where the picture is drawn in a view of width x height, centred, its aspect kept.
  Place Fit(int width, int height) const;
  // The field position (mm) to mark at for a click at (px, py) in such a view; false outside the
  // picture or without a board calibration.
  bool ClickToField(double px, double py, int width, int height, double* x, double* y) const;

 private:
  struct Frame {
    bool taken = false;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
  };
  static Frame Take(HostCamera* camera);

  HostCamera* camera_;
  int width_ = 0;
  int height_ = 0;
  std::vector<uint32_t> pixels_;
  std::future<Frame> ahead_;  // waited for by its destructor
};

}  // namespace orv::host_app
