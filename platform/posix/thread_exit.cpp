// Thread-end calls on POSIX: a thread_local list run by its destructor (thread_exit.h).
#include "platform/thread_exit.h"

#include <utility>
#include <vector>

namespace orv {
namespace {

struct ExitCalls {
  std::vector<std::pair<void (*)(void*), void*>> calls;
  ~ExitCalls() {
    for (const auto& [fn, arg] : calls) fn(arg);
  }
};
thread_local ExitCalls t_exit_calls;

}  // namespace

void AtThreadExit(void (*fn)(void*), void* arg) {
  t_exit_calls.calls.emplace_back(fn, arg);
}

}  // namespace orv
