// ExeAttachPrag: the host's help opener. Opens an existing file with the desktop's default viewer
// (xdg-open), started directly with the path as its one argument, never through a shell. Returns
// at once; false when the file does not exist or the viewer could not be started. Any thread.
#pragma once

#include <string>

#include "hostapi/orvbase_api.h"
#include "platform/cstring.h"

ORVBASE_API bool ExeAttachPrag(CString& path);

namespace orv {
// The program ExeAttachPrag starts (searched on PATH unless it holds a '/'); empty restores
// "xdg-open". For tests.
ORVBASE_API void SetHelpViewerForTesting(const std::string& program);
}  // namespace orv
