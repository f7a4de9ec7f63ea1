// Thread-end calls on Windows: one fiber-local slot whose value is the thread's list of calls;
// the system runs the slot's callback with it when the thread ends (thread_exit.h).
#include "platform/thread_exit.h"

#include <windows.h>

#include <utility>
#include <vector>

namespace orv {
namespace {

using ExitCalls = std::vector<std::pair<void (*)(void*), void*>>;

void WINAPI RunExitCalls(void* value) {
  auto* calls = static_cast<ExitCalls*>(value);
  if (calls == nullptr) return;
  for (const auto& [fn, arg] : *calls) fn(arg);
  delete calls;
}

DWORD Slot() {
  static const DWORD slot = ::FlsAlloc(&RunExitCalls);
  return slot;
}

}  // namespace

void AtThreadExit(void (*fn)(void*), void* arg) {
  const DWORD slot = Slot();
  if (slot == FLS_OUT_OF_INDEXES) return;
  auto* calls = static_cast<ExitCalls*>(::FlsGetValue(slot));
  if (calls == nullptr) {
    calls = new ExitCalls;
    ::FlsSetValue(slot, calls);
  }
  calls->emplace_back(fn, arg);
}

}  // namespace orv
