// The simulated host's settings of its help opener (ExeAttachPrag, hostapi/help_opener.h): the
// viewer program and what happens to a file the system cannot open. For the host's programs and
// tests; the module calls ExeAttachPrag alone.
#pragma once

#include <functional>
#include <string>

#include "hostapi/orvbase_api.h"

namespace orv {
// The program ExeAttachPrag starts (searched on PATH unless it holds a '/'); empty restores
// "xdg-open". For tests.
ORVBASE_API void SetHelpViewerForTesting(const std::string& program);
// What happens to a help file the system cannot open; called on the opening thread or on the
// thread that waited for the viewer, so it must hand the work to its own thread. Empty: nothing
// (the debugger output names the failure).
ORVBASE_API void SetHelpFallback(std::function<void(const std::wstring& path)> fallback);
}  // namespace orv
