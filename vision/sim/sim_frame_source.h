// The simulated camera's frame source: the camera of sim/camera.h over the simulated laser's work
// surface, with the picture effects of vision/sim/picture_effects.h, and the choice between it
// and a real source that the setting ORVCALI_CAMERA makes.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <opencv2/core.hpp>
#include <optional>
#include <string>
#include <vector>

#include "sim/camera.h"
#include "simhost/work_surface.h"
#include "vision/frame_source.h"
#include "vision/sim/picture_effects.h"

namespace orv::vision {

// The simulated camera looking at the simulated laser's work surface, with the paper and the
// calibration board the operator lays down and takes away. The surface is not owned and must
// outlive the source. Board and paper changes may come from any thread. effects: the realistic
// effects of sim/realism.h (0: the ideal pictures), their looks drawn from the seed.
class SimFrameSource : public FrameSource {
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

// The source the setting names: null, empty or "sim" the simulation over surface, with the
// realistic effects given; anything else the camera, video or pictures of MakeCaptureSource.
std::unique_ptr<FrameSource> MakeFrameSource(const char* setting,
                                             const orv::host::WorkSurface* surface,
                                             uint64_t seed = 1, unsigned effects = 0);

}  // namespace orv::vision
