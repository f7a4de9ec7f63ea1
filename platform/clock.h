// The process clock: monotonic milliseconds, wall time and timed waits. Tests install a
// VirtualClock so that the long waits of the code (5 s, 8 s, 10 s) cost no real time.
// Thread-safe; replace the process clock only during test set-up.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "platform/platform_api.h"

namespace orv {

struct LocalTime {
  int year, month, day, hour, minute, second, millisecond;
};

class ORV_PLATFORM_API Clock {
 public:
  virtual ~Clock();
  virtual int64_t NowMs() = 0;        // monotonic
  virtual int64_t UnixSeconds() = 0;  // wall clock
  virtual LocalTime Local() = 0;      // wall clock, local time zone
  virtual void SleepMs(int64_t ms) = 0;
  // Waits on cv (lock held) until ready() or timeout_ms passes; returns ready().
  // timeout_ms < 0 waits without limit.
  virtual bool WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                       int64_t timeout_ms, const std::function<bool()>& ready) = 0;
};

class ORV_PLATFORM_API RealClock : public Clock {
 public:
  int64_t NowMs() override;
  int64_t UnixSeconds() override;
  LocalTime Local() override;
  void SleepMs(int64_t ms) override;
  bool WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, int64_t timeout_ms,
               const std::function<bool()>& ready) override;
};

// Time moves only when told (Advance) or when someone sleeps or times out: a sleep advances the
// clock by its length at once; a timed wait waits at most a short real grace (20 ms) for the
// condition and then advances the clock to its deadline and times out.
class ORV_PLATFORM_API VirtualClock : public Clock {
 public:
  explicit VirtualClock(int64_t unix_seconds = 1709647629, int millisecond = 42);
  void Advance(int64_t ms);
  void SetUnixSeconds(int64_t unix_seconds, int millisecond = 0);
  int64_t NowMs() override;
  int64_t UnixSeconds() override;
  LocalTime Local() override;  // in UTC, so tests do not depend on the machine's zone
  void SleepMs(int64_t ms) override;
  bool WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, int64_t timeout_ms,
               const std::function<bool()>& ready) override;

 private:
  std::mutex mu_;
  int64_t now_ms_ = 0;
  int64_t wall_ms_ = 0;
};

ORV_PLATFORM_API Clock& ProcessClock();
// nullptr restores the real clock; returns the previous one.
ORV_PLATFORM_API Clock* SetProcessClock(Clock* clock);

}  // namespace orv
