#include "vision/timed_frame_source.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "platform/clock.h"

namespace orv::vision {

struct TimedFrameSource::State {
  std::mutex mu;
  std::condition_variable cv;
  std::function<std::unique_ptr<FrameSource>()> make;  // used once, by the worker
  // All below guarded by mu.
  Call pending = Call::kNone;  // the call handed to the worker, not yet taken
  int max_width = 0;
  uint64_t asked = 0;     // number of the last call handed over
  uint64_t answered = 0;  // number of the last call answered
  bool busy = true;       // the worker is in the source (it starts by making it)
  bool stalled = false;   // a caller gave up waiting on the present call
  bool stop = false;
  bool ok = false;  // the last answer
  cv::Mat picture;
  std::string why;  // why the last call gave no picture
};

TimedFrameSource::TimedFrameSource(std::string name,
                                   std::function<std::unique_ptr<FrameSource>()> make)
    : name_(std::move(name)), state_(std::make_shared<State>()) {
  state_->make = std::move(make);
  worker_ = std::thread(Work, state_);
}

TimedFrameSource::~TimedFrameSource() {
  bool busy;
  {
    std::lock_guard<std::mutex> lock(state_->mu);
    state_->stop = true;
    busy = state_->busy;
  }
  state_->cv.notify_all();
  // A source stuck in a call may never come back: its thread is left to end on its own.
  if (busy) {
    worker_.detach();
  } else {
    worker_.join();
  }
}

void TimedFrameSource::Work(std::shared_ptr<State> s) {
  std::unique_ptr<FrameSource> source = s->make();
  std::unique_lock<std::mutex> lock(s->mu);
  s->make = nullptr;
  s->busy = false;
  s->stalled = false;
  s->cv.notify_all();
  while (true) {
    s->cv.wait(lock, [&] { return s->stop || s->pending != Call::kNone; });
    if (s->stop) break;
    const Call call = s->pending;
    const int max_width = s->max_width;
    const uint64_t number = s->asked;
    s->pending = Call::kNone;
    lock.unlock();
    cv::Mat picture;
    bool ok = false;
    std::string why = "cannot be opened";
    if (source != nullptr) {
      if (call == Call::kGrab) ok = source->Grab(&picture);
      if (call == Call::kPreview) ok = source->GrabPreview(&picture, max_width);
      if (call == Call::kReopen) ok = source->Reopen();
      why = ok ? "" : source->WhyNoPicture();
      if (!ok && why.empty()) why = "gives no picture";
    }
    lock.lock();
    s->ok = ok;
    s->picture = std::move(picture);
    s->why = std::move(why);
    s->answered = number;
    s->busy = false;
    s->stalled = false;
    s->cv.notify_all();
  }
  lock.unlock();
  source.reset();  // on this thread, which may be the one left to end on its own
}

bool TimedFrameSource::Ask(Call call, int max_width, int64_t wait_ms, cv::Mat* gray) {
  State& s = *state_;
  std::unique_lock<std::mutex> lock(s.mu);
  if (s.stalled) return false;  // s.why still says it does not answer
  Clock& clock = ProcessClock();
  const int64_t deadline = clock.NowMs() + wait_ms;
  const auto wait = [&](const std::function<bool()>& ready) {
    const int64_t left = std::max<int64_t>(0, deadline - clock.NowMs());  // < 0 would not time out
    if (clock.WaitFor(s.cv, lock, left, ready)) return true;
    char text[64];
    std::snprintf(text, sizeof text, "does not answer within %g s", wait_ms / 1000.0);
    s.why = text;
    s.stalled = true;
    return false;
  };
  if (!wait([&] { return !s.busy; })) return false;  // an earlier call, or the opening, goes on
  s.pending = call;
  s.max_width = max_width;
  const uint64_t number = ++s.asked;
  s.busy = true;
  s.cv.notify_all();
  if (!wait([&] { return s.answered == number; })) return false;
  if (gray != nullptr) *gray = std::move(s.picture);
  s.picture.release();
  return s.ok;
}

bool TimedFrameSource::Grab(cv::Mat* gray) {
  return Ask(Call::kGrab, 0, kAnswerMs, gray);
}

bool TimedFrameSource::GrabPreview(cv::Mat* gray, int max_width) {
  return Ask(Call::kPreview, max_width, kPreviewAnswerMs, gray);
}

bool TimedFrameSource::Reopen() {
  return Ask(Call::kReopen, 0, kAnswerMs, nullptr);
}

std::string TimedFrameSource::WhyNoPicture() const {
  std::lock_guard<std::mutex> lock(state_->mu);
  return state_->why;
}

}  // namespace orv::vision
