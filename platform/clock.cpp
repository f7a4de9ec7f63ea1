/*
 * Provides real and simulated time behind one interface, and the process-wide pointer that selects
 * between them. The virtual clock keeps a monotonic and a wall counter under its own mutex. Its
 * timed waits register their condition variable in a global list, and Advance moves the counters
 * and then wakes the waits registered for that clock so that they check their deadlines again.
 * With no clock installed, callers get a real clock that lives until the process ends.
 */
#include "platform/clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/system.h"

namespace orv {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;
using std::chrono::system_clock;

// Time-outs this long (over 30,000 years) are waits without limit; they would overflow the
// standard library's deadline arithmetic.
constexpr int64_t kForeverMs = int64_t(1) << 50;

// Real time a virtual timed wait gives the condition before the clock jumps to its deadline.
constexpr milliseconds kVirtualGrace{20};

// Condition variables that virtual timed waits sleep on, so that Advance can wake them. A
// registry of its own, since the clock's members are fixed by its header.
std::mutex g_waiters_mu;
// The pointers are borrowed. The same pair can be present more than once, when several threads
// wait on one condition variable.
std::vector<std::pair<const VirtualClock*, std::condition_variable*>> g_waiters;

void NotifyWaiters(const VirtualClock* clock) {
  std::lock_guard<std::mutex> lock(g_waiters_mu);
  for (auto& [owner, cv] : g_waiters)
    if (owner == clock) cv->notify_all();
}

// Keeps a wait in the list for exactly its own scope, whichever return ends it. The destructor
// erases one matching entry, so another wait on the same condition variable stays registered.
struct WaiterRegistration {
  WaiterRegistration(const VirtualClock* clock, std::condition_variable* cv) : entry(clock, cv) {
    std::lock_guard<std::mutex> lock(g_waiters_mu);
    g_waiters.push_back(entry);
  }
  ~WaiterRegistration() {
    std::lock_guard<std::mutex> lock(g_waiters_mu);
    g_waiters.erase(std::find(g_waiters.begin(), g_waiters.end(), entry));
  }
  std::pair<const VirtualClock*, std::condition_variable*> entry;
};

// Null stands for the default real clock.
std::atomic<Clock*> g_clock{nullptr};

Clock& DefaultClock() {
  static RealClock* const real = new RealClock;  // never destroyed: used until the very end
  return *real;
}

}  // namespace

Clock::~Clock() = default;

int64_t RealClock::NowMs() {
  return std::chrono::duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t RealClock::UnixSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(system_clock::now().time_since_epoch())
      .count();
}

LocalTime RealClock::Local() {
  int64_t ms =
      std::chrono::duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  return sys::CivilTime(ms / 1000, static_cast<int>(ms % 1000), true);
}

void RealClock::SleepMs(int64_t ms) {
  if (ms > 0) std::this_thread::sleep_for(milliseconds(ms));
}

bool RealClock::WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                        int64_t timeout_ms, const std::function<bool()>& ready) {
  // Unlimited waits end only when the condition holds, so the result is true.
  if (timeout_ms < 0 || timeout_ms >= kForeverMs) {
    cv.wait(lock, ready);
    return true;
  }
  return cv.wait_for(lock, milliseconds(timeout_ms), ready);
}

VirtualClock::VirtualClock(int64_t unix_seconds, int millisecond)
    : wall_ms_(unix_seconds * 1000 + millisecond) {}

void VirtualClock::Advance(int64_t ms) {
  if (ms <= 0) return;
  {
    std::lock_guard<std::mutex> lock(mu_);
    now_ms_ += ms;
    wall_ms_ += ms;
  }
  // mu_ is released first, so the clock's mutex and the list's mutex are never held together.
  NotifyWaiters(this);
}

// Moves wall time only. The monotonic counter, and with it the deadline of a running wait, stays
// where it is.
void VirtualClock::SetUnixSeconds(int64_t unix_seconds, int millisecond) {
  std::lock_guard<std::mutex> lock(mu_);
  wall_ms_ = unix_seconds * 1000 + millisecond;
}

int64_t VirtualClock::NowMs() {
  std::lock_guard<std::mutex> lock(mu_);
  return now_ms_;
}

int64_t VirtualClock::UnixSeconds() {
  std::lock_guard<std::mutex> lock(mu_);
  // Floor division, so that times before 1970 stay consistent with Local().
  return wall_ms_ >= 0 ? wall_ms_ / 1000 : -((-wall_ms_ + 999) / 1000);
}

LocalTime VirtualClock::Local() {
  int64_t wall;
  {
    std::lock_guard<std::mutex> lock(mu_);
    wall = wall_ms_;
  }
  // Rounds down so that the millisecond part is never negative: -1 ms becomes second -1 and
  // millisecond 999.
  int64_t seconds = wall >= 0 ? wall / 1000 : -((-wall + 999) / 1000);
  return sys::CivilTime(seconds, static_cast<int>(wall - seconds * 1000), false);
}

void VirtualClock::SleepMs(int64_t ms) {
  Advance(ms);
}

// The deadline is in virtual time, the grace in real time. Each wake-up checks the condition
// first, so a condition that holds wins over a deadline already reached. A zero time-out returns
// at once without moving the clock.
bool VirtualClock::WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                           int64_t timeout_ms, const std::function<bool()>& ready) {
  if (timeout_ms < 0 || timeout_ms >= kForeverMs) {
    cv.wait(lock, ready);
    return true;
  }
  const int64_t deadline = NowMs() + timeout_ms;
  WaiterRegistration registration(this, &cv);
  const auto grace_end = steady_clock::now() + kVirtualGrace;
  for (;;) {
    if (ready()) return true;
    int64_t now = NowMs();
    if (now >= deadline) return false;
    auto real_now = steady_clock::now();
    if (real_now >= grace_end) {
      // Jumps only the part still left: if another thread advanced 4000 ms of a 10000 ms wait,
      // this adds 6000.
      Advance(deadline - now);
      return ready();
    }
    // The sleep is bounded, so an Advance that notifies just before it begins delays this thread
    // by no more than the rest of the grace.
    cv.wait_for(lock, grace_end - real_now);
  }
}

Clock& ProcessClock() {
  Clock* clock = g_clock.load(std::memory_order_acquire);
  return clock != nullptr ? *clock : DefaultClock();
}

// The clock is not owned and must outlive its use. The result is never null, so it can be handed
// back later to restore the earlier state.
Clock* SetProcessClock(Clock* clock) {
  Clock* previous = g_clock.exchange(clock, std::memory_order_acq_rel);
  return previous != nullptr ? previous : &DefaultClock();
}

}  // namespace orv
