// Where the vision service's pictures come from: the simulated camera over the work surface
// (default), or a real camera or a video file through VideoReader (vision/video_reader.h). The
// setting ORVCALI_CAMERA chooses: unset or "sim" the simulation, a number or a device such as
// /dev/video0 a camera, anything else a video file or a picture pattern such as shot%02d.png.
//
// A source is used by one thread at a time (the vision service serialises its calls).
#pragma once

#include <memory>
#include <mutex>
#include <opencv2/core.hpp>
#include <optional>
#include <string>

#include "vision/sim/picture_effects.h"
#include "vision/vision_api.h"
#include "simhost/work_surface.h"
#include "sim/camera.h"

namespace orv::vision {

class ORVVISION_API FrameSource {
 public:
  virtual ~FrameSource();
  // The current full picture, 8-bit grey; false when the source gives none.
  virtual bool Grab(cv::Mat* gray) = 0;
  // A picture for the live view, at most max_width pixels wide; may be cheaper than Grab.
  virtual bool GrabPreview(cv::Mat* gray, int max_width);
  // Opens the source again (after a failure); false when it still gives nothing.
  virtual bool Reopen() { return true; }
  virtual std::string Describe() const = 0;
  // Why the last Grab, GrabPreview or Reopen failed, after Describe() in a message ("cannot be
  // opened", "does not answer within 5 s"); empty when the source cannot tell.
  virtual std::string WhyNoPicture() const { return ""; }
};

// The simulated camera looking at the simulated laser's work surface, with the paper and the
// calibration board the operator lays down and takes away. The surface is not owned and must
// outlive the source. Board and paper changes may come from any thread. effects: the realistic
// effects of sim/realism.h (0: the ideal pictures), their looks drawn from the seed.
class ORVVISION_API SimFrameSource : public FrameSource {
 public:
  explicit SimFrameSource(const orv::host::WorkSurface* surface, uint64_t seed = 1,
                          unsigned effects = 0);
  ~SimFrameSource() override;

  // Lays the board down by hand (a new small placement error each time) or takes it away.
  void PlaceBoard();
  void RemoveBoard();
  bool BoardPlaced() const;
  // Lays the board exactly so (tests).
  void PlaceBoardAt(const orv::sim::BoardPlacement& placement);
  // The last placement, kept after the board was removed: the frame the marks are measured in.
  std::optional<orv::sim::BoardPlacement> LastPlacement() const;
  // A blank sheet over part of the board (nullopt: none).
  void CoverBoard(std::optional<orv::sim::RectMm> cover);
  void SetPaper(bool present);
  bool PaperPresent() const;
  // No picture at all, as a camera that has failed (tests).
  void SetFailing(bool failing);

  const orv::sim::SimCamera& Camera() const { return camera_; }
  orv::sim::Scene CurrentScene() const;

  bool Grab(cv::Mat* gray) override;
  bool GrabPreview(cv::Mat* gray, int max_width) override;
  std::string Describe() const override { return "simulated camera"; }

 private:
  orv::sim::Scene SceneWithoutLines() const;

  const orv::host::WorkSurface* surface_;
  uint64_t seed_;
  orv::sim::SimCamera camera_;
  unsigned effects_;
  PictureEffects picture_effects_;
  mutable std::mutex mu_;
  std::optional<orv::sim::BoardPlacement> board_;  // guarded by mu_
  std::optional<orv::sim::BoardPlacement> last_;   // guarded by mu_
  std::optional<orv::sim::RectMm> cover_;          // guarded by mu_
  bool paper_ = true;                              // guarded by mu_
  bool failing_ = false;                           // guarded by mu_
  int placements_ = 0;                             // guarded by mu_
  uint64_t state_ = 0;                             // guarded by mu_: grows at every change
  // The live view: a smaller camera, and its last noise-free picture with what it showed.
  std::unique_ptr<orv::sim::SimCamera> preview_camera_;
  std::unique_ptr<PictureEffects> preview_effects_;
  int preview_width_ = 0;
  orv::sim::GrayImage preview_;
  uint64_t preview_state_ = ~0ull, preview_version_ = ~0ull;
  // The ink of the lines drawn so far: lines burnt since are added to it, not drawn all anew.
  std::vector<float> preview_ink_;
  std::vector<orv::host::BurntLine> preview_lines_;
};

// A real camera or a video file.
class ORVVISION_API CaptureFrameSource : public FrameSource {
 public:
  explicit CaptureFrameSource(std::string name);
  ~CaptureFrameSource() override;
  bool Opened() const;
  bool Grab(cv::Mat* gray) override;
  bool Reopen() override;
  std::string Describe() const override { return name_; }
  std::string WhyNoPicture() const override;

 private:
  struct Impl;
  std::string name_;
  std::unique_ptr<Impl> impl_;
};

// The source the setting names (setting null or empty: the simulation over surface, with the
// realistic effects given). A camera device (a number, a name under /dev/) may block in its open
// and its reads: it is kept behind a TimedFrameSource (vision/timed_frame_source.h), made on the
// source's own thread.
ORVVISION_API std::unique_ptr<FrameSource> MakeFrameSource(const char* setting,
                                                           const orv::host::WorkSurface* surface,
                                                           uint64_t seed = 1, unsigned effects = 0);

}  // namespace orv::vision
