// ExeAttachPrag: the host's help opener. Opens an existing file with the desktop's default viewer
// (xdg-open), started directly with the path as its one argument, never through a shell. Returns
// at once; false when the file does not exist or the viewer could not be started. When the
// system has no viewer (xdg-open missing, or ending with a failure because nothing opens the
// file) the fallback the application installed is given the file: a desktop host shows it in a
// window of its own or says there is no viewer. Any thread.
#pragma once

#include <functional>
#include <string>

#include "hostapi/orvbase_api.h"
#include "platform/cstring.h"

ORVBASE_API bool ExeAttachPrag(CString& path);

namespace orv {
// The program ExeAttachPrag starts (searched on PATH unless it holds a '/'); empty restores
// "xdg-open". For tests.
ORVBASE_API void SetHelpViewerForTesting(const std::string& program);
// What happens to a help file the system cannot open (see above); called on the opening thread
// or on the thread that waited for the viewer, so it must hand the work to its own thread.
// Empty: nothing (the debugger output names the failure).
ORVBASE_API void SetHelpFallback(std::function<void(const std::wstring& path)> fallback);
}  // namespace orv
