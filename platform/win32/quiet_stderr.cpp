// QuietStderr on Windows: the C runtime's descriptor 2 pointed at NUL for the scope.
#include "platform/quiet_stderr.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace orv {

QuietStderr::QuietStderr() {
  std::fflush(stderr);
  const int null = _open("NUL", _O_WRONLY);
  if (null < 0) return;
  saved_ = _dup(2);
  if (saved_ >= 0 && _dup2(null, 2) < 0) {
    _close(saved_);
    saved_ = -1;
  }
  _close(null);
}

QuietStderr::~QuietStderr() {
  if (saved_ < 0) return;
  std::fflush(stderr);
  _dup2(saved_, 2);
  _close(saved_);
}

}  // namespace orv
