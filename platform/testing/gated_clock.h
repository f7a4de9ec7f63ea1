// Test support: a process clock that moves only when the test moves it, so that a test can hold a
// worker thread in the middle of its waits and let it go a step at a time.
//
// Time moves on Advance and on a sleep of the thread that created the clock (the test's own
// thread, which runs the dialogs: a handler's short pause there costs no real time). A sleep or
// timed wait on any other thread waits in real time until the clock has reached its deadline (a
// timed wait also ends when its condition holds). A timed wait on the creating thread never
// moves the clock: it waits a short real grace and returns, so that a message loop polling on it
// keeps running the test's script. Open() ends the gating: from then on the clock behaves as a
// VirtualClock, for the end of a test whose remaining waits nobody drives.
// Thread-safe; install it with SetProcessClock during test set-up.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/clock.h"

namespace orv::testing {

class GatedClock : public Clock {
 public:
  GatedClock();
  void Advance(int64_t ms);
  void Open();

  int64_t NowMs() override;
  int64_t UnixSeconds() override;
  LocalTime Local() override;
  void SleepMs(int64_t ms) override;
  bool WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, int64_t timeout_ms,
               const std::function<bool()>& ready) override;

 private:
  bool Drives() const { return open_ || std::this_thread::get_id() == driver_; }

  VirtualClock time_;  // keeps the time; its own waits serve once the clock is open
  const std::thread::id driver_;
  std::atomic<bool> open_{false};
};

}  // namespace orv::testing
