/*
 * Implements the event as a flag guarded by a mutex, with a condition variable to wake waiters.
 */
#include "platform/event.h"

#include "platform/clock.h"

namespace orv {

Event::Event(bool manual_reset, bool initially_set) : manual_(manual_reset), set_(initially_set) {}

void Event::Set() {
  std::lock_guard<std::mutex> lock(mu_);
  set_ = true;
  if (manual_)
    cv_.notify_all();
  else
    cv_.notify_one();
}

void Event::Reset() {
  std::lock_guard<std::mutex> lock(mu_);
  set_ = false;
}

bool Event::Wait(int64_t timeout_ms) {
  std::unique_lock<std::mutex> lock(mu_);
  if (!ProcessClock().WaitFor(cv_, lock, timeout_ms, [this] { return set_; })) return false;
  // Uses up the signal: two Sets before one Wait release only that Wait.
  if (!manual_) set_ = false;
  return true;
}

}  // namespace orv
