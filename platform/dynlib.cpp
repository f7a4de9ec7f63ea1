// The loader's error bookkeeping, shared by both back ends.
#include "platform/dynlib.h"

#include <algorithm>

#include "platform/dynlib_error.h"

namespace orv {
namespace {

// Plain values: the MinGW runtime may run a thread_local's destructor on storage it has already
// freed (platform/thread_exit.h).
thread_local int t_error = kDynLibOk;
thread_local char t_error_text[2048];

}  // namespace

void SetLastDynLibError(int error, std::string text) {
  t_error = error;
  const size_t n = std::min(text.size(), sizeof t_error_text - 1);
  text.copy(t_error_text, n);
  t_error_text[n] = '\0';
}

int LastDynLibError() {
  return t_error;
}
std::string LastDynLibErrorText() {
  return t_error_text;
}

}  // namespace orv
