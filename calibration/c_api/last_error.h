// The C interface's per-thread last error (orvcali_last_error, orvcali_last_error_text) and the
// guard that keeps every exception inside the library. The text lives in a fixed buffer of the
// thread: recording an error allocates nothing (it works when memory has run out) and the
// thread's storage needs no destructor (a host may unload the library before its threads end).
#pragma once

#include <string_view>

namespace orvcali_c {

// Records status with the text a followed by b (cut to the buffer at a UTF-8 character
// boundary) as the calling thread's last error, and returns status.
int SetLastError(int status, std::string_view a, std::string_view b = {}) noexcept;
// Records ORVCALI_OK and "".
int Succeed() noexcept;

int LastError() noexcept;
const char* LastErrorText() noexcept;

// The exception being handled as ORVCALI_ERR_NO_MEMORY or ORVCALI_ERR_INTERNAL with its text.
int FromCurrentException() noexcept;

// Runs work, an entry's body returning its status; an exception becomes the last error.
template <typename Work>
int Guarded(Work&& work) noexcept {
  try {
    return work();
  } catch (...) {
    return FromCurrentException();
  }
}

}  // namespace orvcali_c
