// The debugger output: a process-wide sink for diagnostic text. Tests capture it; by default it
// writes to standard error only when ORVCALI_DEBUG is set. Thread-safe.
#pragma once

#include <functional>
#include <string>

#include "platform/platform_api.h"

namespace orv {

using DebugSink = std::function<void(const std::string& text)>;
// Installs a sink (an empty function restores the default); returns the previous one.
ORV_PLATFORM_API DebugSink SetDebugSink(DebugSink sink);
ORV_PLATFORM_API void OutputDebugStringA(const char* text);

}  // namespace orv

// printf-style into at most 4096 bytes (longer text is cut), then to the debugger output.
ORV_PLATFORM_API void DebugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
