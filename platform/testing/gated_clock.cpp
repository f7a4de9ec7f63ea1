/*
 * Keeps the time in one VirtualClock and lets the calling thread decide whether a sleep moves it
 * or watches it. Held threads poll that clock, so an Advance or Open from elsewhere is noticed at
 * their next look.
 */
#include "platform/testing/gated_clock.h"

#include <chrono>

namespace orv::testing {
namespace {

// How often a held thread looks at the clock again, and how long a timed wait of the creating
// thread waits before it returns (real time).
constexpr std::chrono::milliseconds kPoll{2};
constexpr std::chrono::milliseconds kDriverGrace{20};

}  // namespace

GatedClock::GatedClock() : driver_(std::this_thread::get_id()) {}

void GatedClock::Advance(int64_t ms) {
  time_.Advance(ms);
}

void GatedClock::Open() {
  open_ = true;
}

int64_t GatedClock::NowMs() {
  return time_.NowMs();
}

int64_t GatedClock::UnixSeconds() {
  return time_.UnixSeconds();
}

LocalTime GatedClock::Local() {
  return time_.Local();
}

void GatedClock::SleepMs(int64_t ms) {
  if (Drives()) {
    time_.Advance(ms);
    return;
  }
  const int64_t deadline = NowMs() + ms;
  while (NowMs() < deadline) {
    if (open_) {
      time_.Advance(deadline - NowMs());
      return;
    }
    std::this_thread::sleep_for(kPoll);
  }
}

bool GatedClock::WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                         int64_t timeout_ms, const std::function<bool()>& ready) {
  if (timeout_ms < 0 || open_) return time_.WaitFor(cv, lock, timeout_ms, ready);
  const int64_t deadline = NowMs() + timeout_ms;
  const auto grace_end = std::chrono::steady_clock::now() + kDriverGrace;
  const bool driver = std::this_thread::get_id() == driver_;
  for (;;) {
    // Tested before the deadline, so a condition that holds just as time runs out still counts as
    // met.
    if (ready()) return true;
    if (NowMs() >= deadline) return false;
    // The creating thread gives up here with the clock unmoved.
    if (driver && std::chrono::steady_clock::now() >= grace_end) return false;
    if (open_) return time_.WaitFor(cv, lock, deadline - NowMs(), ready);
    // Advance does not notify cv, hence the short polls; the lock is released during each.
    cv.wait_for(lock, kPoll);
  }
}

}  // namespace orv::testing
