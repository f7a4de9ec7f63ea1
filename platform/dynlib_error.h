// The calling thread's last loader error, kept once for both back ends (posix/dynlib.cpp and
// win32/dynlib.cpp set it; dynlib.h's LastDynLibError and LastDynLibErrorText read it).
// Internal to the platform library. Thread-safe: each thread has its own.
#pragma once

#include <string>

namespace orv {

void SetLastDynLibError(int error, std::string text);

}  // namespace orv
