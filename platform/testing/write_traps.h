// Test support: the places a writer must never replace, to run each command that writes against
// every one of them. A trap is made at a path; TrapChanged says afterwards whether it is as made.
// Links point to siblings named path + ".target" (a FIFO, a folder or a file of another kind)
// or to /dev/null. Not thread-safe; for test set-up.
#pragma once

#include <string>

namespace orv::testing {

enum class Trap {
  kFifo,
  kFolder,
  kSocket,
  kOtherKind,        // a regular file of another kind than the one written (other_bytes)
  kLinkToFifo,
  kLinkToDevice,     // a link to /dev/null
  kLinkToFolder,
  kLinkToOtherKind,  // a link to a file of another kind
};
inline constexpr Trap kAllTraps[] = {Trap::kFifo,       Trap::kFolder,       Trap::kSocket,
                                     Trap::kOtherKind,  Trap::kLinkToFifo,   Trap::kLinkToDevice,
                                     Trap::kLinkToFolder, Trap::kLinkToOtherKind};

const char* TrapName(Trap trap);
// Makes trap at path; false when the system would not (a socket path too long).
bool MakeTrap(Trap trap, const std::wstring& path, const std::string& other_bytes);
// Empty when the trap at path is as MakeTrap made it; otherwise what changed.
std::string TrapChanged(Trap trap, const std::wstring& path, const std::string& other_bytes);

}  // namespace orv::testing
