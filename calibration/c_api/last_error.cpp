/*
 * Keeps a status and a text for each thread, written together by SetLastError or Succeed and left
 * alone by the two readers.
 */
#include "calibration/c_api/last_error.h"

#include <cstring>
#include <exception>
#include <new>

#include "calibration/c_api/orvcali_c.h"

namespace orvcali_c {
namespace {

constexpr size_t kTextBytes = 4096;

thread_local int t_status = ORVCALI_OK;
thread_local char t_text[kTextBytes];

// Appends part to t_text at *used, cutting it before a UTF-8 continuation byte when it does not
// fit.
void Append(std::string_view part, size_t* used) {
  size_t n = part.size();
  // One byte stays free for the terminator. With 4094 bytes used, a two-byte character would leave
  // n = 1; part[1] is a continuation byte, so n drops to 0 and the character is left out whole.
  if (*used + n > kTextBytes - 1) {
    n = kTextBytes - 1 - *used;
    while (n > 0 && (static_cast<unsigned char>(part[n]) & 0xC0) == 0x80) --n;
  }
  if (n == 0) return;
  std::memcpy(t_text + *used, part.data(), n);
  *used += n;
}

}  // namespace

int SetLastError(int status, std::string_view a, std::string_view b) noexcept {
  size_t used = 0;
  Append(a, &used);
  Append(b, &used);
  t_text[used] = '\0';
  t_status = status;
  return status;
}

int Succeed() noexcept {
  t_text[0] = '\0';
  t_status = ORVCALI_OK;
  return ORVCALI_OK;
}

int LastError() noexcept { return t_status; }

const char* LastErrorText() noexcept { return t_text; }

int FromCurrentException() noexcept {
  try {
    // Rethrows what the caller's handler holds, so a handler must be active. bad_alloc comes
    // before its base std::exception, or it would be reported as internal.
    throw;
  } catch (const std::bad_alloc&) {
    return SetLastError(ORVCALI_ERR_NO_MEMORY, "out of memory");
  } catch (const std::exception& e) {
    return SetLastError(ORVCALI_ERR_INTERNAL, "internal fault: ", e.what());
  } catch (...) {
    return SetLastError(ORVCALI_ERR_INTERNAL, "internal fault: an unknown exception");
  }
}

}  // namespace orvcali_c
