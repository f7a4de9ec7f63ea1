// Event: the Windows event object the stores and the run log lock with. Auto-reset events release
// one waiter per Set; manual-reset events stay set until Reset. Timed waits run on the process
// clock. Thread-safe.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/platform_api.h"

namespace orv {

class ORV_PLATFORM_API Event {
 public:
  Event(bool manual_reset, bool initially_set);
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set();
  void Reset();
  // True when the event was set within timeout_ms (< 0: no limit); false on time-out.
  bool Wait(int64_t timeout_ms);

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  const bool manual_;
  bool set_;
};

}  // namespace orv
