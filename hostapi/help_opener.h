// ExeAttachPrag: the host's help opener. Opens an existing file with the desktop's default viewer
// (xdg-open), started directly with the path as its one argument, never through a shell. Returns
// at once; false when the file does not exist or the viewer could not be started. When the
// system has no viewer (xdg-open missing, or ending with a failure because nothing opens the
// file) the fallback the host installed is given the file: a desktop host shows it in a window of
// its own or says there is no viewer. Any thread.
#pragma once

#include "hostapi/orvbase_api.h"
#include "platform/cstring.h"

ORVBASE_API bool ExeAttachPrag(CString& path);
