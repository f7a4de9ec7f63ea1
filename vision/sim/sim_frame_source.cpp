/*
 * Renders the simulated camera's pictures of a work surface and the board and paper laid on it, in
 * full size and as a smaller live view. The setters change the scene under mu_ and raise state_,
 * and SceneWithoutLines copies it out under the same lock. Grab draws everything anew each time:
 * render, sheet and light, sensor noise, then compression. GrabPreview keeps its last noise-free
 * picture and redraws it only when state_, the surface's version or the asked width has changed.
 */
#include "vision/sim/sim_frame_source.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace orv::vision {

namespace {

cv::Mat ToMat(orv::sim::GrayImage& img) {
  // The inner Mat only points into img's pixels, which end with the caller's local image; clone
  // gives the result memory of its own.
  return cv::Mat(img.height, img.width, CV_8UC1, img.pixels.data()).clone();
}

}  // namespace

// The picture effects take their size from camera_, so camera_ must stay declared before
// picture_effects_ in the class.
SimFrameSource::SimFrameSource(const orv::host::WorkSurface* surface, uint64_t seed,
                               unsigned effects)
    : surface_(surface),
      seed_(seed),
      camera_(seed, effects),
      effects_(effects),
      picture_effects_(effects, seed, camera_.Params().width, camera_.Params().height) {}

SimFrameSource::~SimFrameSource() = default;

void SimFrameSource::PlaceBoard() {
  std::lock_guard<std::mutex> lock(mu_);
  // Each placement gets its own seed, so a run can be repeated: seed 1 gives 1001, then 1002.
  board_ = orv::sim::BoardPlacement::ByHand({}, seed_ * 1000 + ++placements_);
  ++state_;
  last_ = board_;
}

void SimFrameSource::PlaceBoardAt(const orv::sim::BoardPlacement& placement) {
  std::lock_guard<std::mutex> lock(mu_);
  board_ = placement;
  ++state_;
  last_ = board_;
}

void SimFrameSource::RemoveBoard() {
  std::lock_guard<std::mutex> lock(mu_);
  board_.reset();
  ++state_;
}

bool SimFrameSource::BoardPlaced() const {
  std::lock_guard<std::mutex> lock(mu_);
  return board_.has_value();
}

std::optional<orv::sim::BoardPlacement> SimFrameSource::LastPlacement() const {
  std::lock_guard<std::mutex> lock(mu_);
  return last_;
}

void SimFrameSource::CoverBoard(std::optional<orv::sim::RectMm> cover) {
  std::lock_guard<std::mutex> lock(mu_);
  cover_ = cover;
  ++state_;
}

void SimFrameSource::SetPaper(bool present) {
  std::lock_guard<std::mutex> lock(mu_);
  paper_ = present;
  ++state_;
}

bool SimFrameSource::PaperPresent() const {
  std::lock_guard<std::mutex> lock(mu_);
  return paper_;
}

void SimFrameSource::SetFailing(bool failing) {
  std::lock_guard<std::mutex> lock(mu_);
  // state_ stays as it is: failing changes no scene, and the kept live picture is still right
  // afterwards.
  failing_ = failing;
}

// Takes mu_ itself, so it must not be called with mu_ held.
orv::sim::Scene SimFrameSource::SceneWithoutLines() const {
  orv::sim::Scene scene;
  std::lock_guard<std::mutex> lock(mu_);
  scene.paper = paper_;
  scene.board = board_;
  // A cover set without a board stays in cover_ and shows once a board is laid.
  if (board_) scene.cover = cover_;
  return scene;
}

orv::sim::Scene SimFrameSource::CurrentScene() const {
  orv::sim::Scene scene = SceneWithoutLines();
  if (scene.paper && surface_ != nullptr) {
    for (const orv::host::BurntLine& line : surface_->Lines()) {
      orv::sim::InkLine ink;
      ink.reserve(line.points.size());
      for (const orv::host::PointMm& p : line.points) ink.push_back({p.x, p.y});
      scene.lines.push_back(std::move(ink));
    }
  }
  return scene;
}

bool SimFrameSource::Grab(cv::Mat* gray) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (failing_) return false;
  }
  orv::sim::GrayImage img = camera_.Render(CurrentScene());
  picture_effects_.Apply(&img);
  camera_.AddNoise(&img);
  picture_effects_.Compress(&img);
  *gray = ToMat(img);
  return true;
}

bool SimFrameSource::GrabPreview(cv::Mat* gray, int max_width) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (failing_) return false;
  }
  // The same camera with fewer, larger pixels: a live view costs a small picture's rendering.
  if (!preview_camera_ || preview_width_ != max_width) {
    orv::sim::CameraParams p = camera_.Params();
    // A whole factor, rounded up so that the width never exceeds max_width (at least 16): 2592 for
    // 640 gives 4.05, so 5, and a width of 518.
    const double k = std::ceil(static_cast<double>(p.width) / std::max(16, max_width));
    p.width = static_cast<int>(p.width / k);
    p.height = static_cast<int>(p.height / k);
    p.focal_px /= k;
    // Pixel centres lie at whole numbers, hence the half pixel: with k = 5, pixels 0 to 4 become
    // pixel 0, and their centre 2 goes to 2.5 / 5 - 0.5 = 0.
    p.cx = (p.cx + 0.5) / k - 0.5;
    p.cy = (p.cy + 0.5) / k - 0.5;
    p.blur_px = std::max(0.5, p.blur_px / k);
    p.defocus_px /= k;
    preview_camera_ = std::make_unique<orv::sim::SimCamera>(p, seed_ + 77);
    preview_effects_ = std::make_unique<PictureEffects>(effects_, seed_, p.width, p.height);
    preview_width_ = max_width;
    // Forces a redraw below; the kept ink was drawn for the former size and must go too.
    preview_state_ = ~0ull;
    preview_ink_.clear();
    preview_lines_.clear();
  }
  // Both numbers are read before the scene and the lines: a change arriving in between leaves an
  // older number stored, and the next call draws again.
  uint64_t state;
  {
    std::lock_guard<std::mutex> lock(mu_);
    state = state_;
  }
  const uint64_t version = surface_ != nullptr ? surface_->Version() : 0;
  if (state != preview_state_ || version != preview_version_) {
    const orv::sim::Scene scene = SceneWithoutLines();  // lines: through the kept ink
    std::vector<orv::host::BurntLine> lines;
    if (surface_ != nullptr) lines = surface_->Lines();
    // Lines are only added until the sheet is cleared: keep the ink of those already drawn.
    const size_t kept = preview_lines_.size();
    // The size test comes first because std::equal would read past the end of a shorter list.
    const bool grown =
        lines.size() >= kept &&
        std::equal(preview_lines_.begin(), preview_lines_.end(), lines.begin(),
                   [](const orv::host::BurntLine& a, const orv::host::BurntLine& b) {
                     return a.run == b.run && a.points.size() == b.points.size() &&
                            (a.points.empty() || (a.points.front().x == b.points.front().x &&
                                                  a.points.front().y == b.points.front().y));
                   });
    if (!grown) preview_ink_.clear();
    std::vector<orv::sim::InkLine> fresh;
    // With 3 lines kept and 5 now, only the last two are drawn; after a clear, all are.
    for (size_t k = grown ? kept : 0; k < lines.size(); ++k) {
      orv::sim::InkLine ink;
      for (const orv::host::PointMm& p : lines[k].points) ink.push_back({p.x, p.y});
      fresh.push_back(std::move(ink));
    }
    if (!fresh.empty() || preview_ink_.empty()) {
      preview_camera_->AddInk(fresh, scene.beam_width, &preview_ink_);
    }
    preview_lines_ = std::move(lines);
    preview_ = preview_camera_->Compose(scene, preview_ink_);
    preview_effects_->Apply(&preview_);
    preview_state_ = state;
    preview_version_ = version;
  }
  // Noise and compression go on a copy, so they do not pile up in the kept picture.
  orv::sim::GrayImage img = preview_;
  preview_camera_->AddNoise(&img);
  preview_effects_->Compress(&img);
  *gray = ToMat(img);
  return true;
}

std::unique_ptr<FrameSource> MakeFrameSource(const char* setting,
                                             const orv::host::WorkSurface* surface, uint64_t seed,
                                             unsigned effects) {
  // A std::string must not be made from a null pointer.
  const std::string s = setting == nullptr ? "" : setting;
  if (s.empty() || s == "sim") return std::make_unique<SimFrameSource>(surface, seed, effects);
  return MakeCaptureSource(s);
}

}  // namespace orv::vision
