// TimedFrameSource: a picture source that may block (a camera device that does not answer) kept
// on a thread of its own, so that no caller hangs on it: the source is made there and every call
// to it runs there, and the caller waits at most a bounded time on the process clock for the
// answer. A call that gets none fails; until the source answers again, the calls after it fail
// at once without waiting, so the host's start, the live view and the CCD wizard keep running
// on a camera that never answers. WhyNoPicture says which way the last call failed.
//
// Any thread may call; the calls are serialised. The worker thread ends with the object, or is
// left to end on its own when the source is stuck in a call (it then destroys the source).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "vision/frame_source.h"

namespace orv::vision {

class ORVVISION_API TimedFrameSource : public FrameSource {
 public:
  // ms: how long Grab and Reopen wait for the source (opening a camera and its first picture
  // take a second or two), and GrabPreview (a live view misses a frame rather than stalls).
  static constexpr int64_t kAnswerMs = 5000;
  static constexpr int64_t kPreviewAnswerMs = 500;

  // name: what Describe() says (the setting that named the source); make: makes the source on
  // the worker thread (it may block there, or give nullptr for a source that cannot be made).
  TimedFrameSource(std::string name, std::function<std::unique_ptr<FrameSource>()> make);
  ~TimedFrameSource() override;
  TimedFrameSource(const TimedFrameSource&) = delete;
  TimedFrameSource& operator=(const TimedFrameSource&) = delete;

  bool Grab(cv::Mat* gray) override;
  bool GrabPreview(cv::Mat* gray, int max_width) override;
  bool Reopen() override;
  std::string Describe() const override { return name_; }
  std::string WhyNoPicture() const override;

 private:
  struct State;
  enum class Call { kNone, kGrab, kPreview, kReopen };
  bool Ask(Call call, int max_width, int64_t wait_ms, cv::Mat* gray);
  static void Work(std::shared_ptr<State> state);

  const std::string name_;
  std::shared_ptr<State> state_;  // shared with the worker, which may outlive this object
  std::thread worker_;
};

}  // namespace orv::vision
