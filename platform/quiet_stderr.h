// Keeps what libraries print on standard error (a decoder's warnings, a video back end's log)
// off the process's standard error for one scope: the tool's own message names the file and the
// cause instead. Process-wide (it swaps file descriptor 2); for a command's main thread, around
// calls into such a library, while no other thread writes messages.
#pragma once

#include "platform/platform_api.h"

namespace orv {

class ORV_PLATFORM_API QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;  // the real standard error while quiet
};

}  // namespace orv
