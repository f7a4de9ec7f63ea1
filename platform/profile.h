// Stand-ins for the Windows private-profile functions, used by the keyed text store's direct mode.
// They read and write text of "[section]" headers and key=value lines with the Windows rules:
// names match ignoring case, values are trimmed, reads return at most 255 characters, a written
// key keeps its place, new keys go to the end of their section and new sections to the end of the
// file, and every write has reached the file when the call returns.
//
// The parsed file is kept in memory and checked against the file's size, time and inode at every
// call, so a series of calls does not re-read the file; writes that only add at the end of the file
// append (plain write(2): in the file for every reader, not flushed to the disk), any other change
// replaces the file atomically (flushed). A write whose section, key or value would change the
// file's structure (a line break, '=' in the key, ']' in the section name) or whose section or key
// is empty is refused with false. Thread-safe.
#pragma once

#include <string>

#include "platform/platform_api.h"

namespace orv {

ORV_PLATFORM_API std::wstring ProfileGetString(const std::wstring& section, const std::wstring& key,
                                               const std::wstring& def, const std::wstring& path);
// GetPrivateProfileInt parsing: leading blanks, sign, decimal or "0x" hex digits; def only when the
// key is missing or empty.
ORV_PLATFORM_API int ProfileGetInt(const std::wstring& section, const std::wstring& key, int def,
                                   const std::wstring& path);
ORV_PLATFORM_API bool ProfileWriteString(const std::wstring& section, const std::wstring& key,
                                         const std::wstring& value, const std::wstring& path);
// Removes the section with its keys; true when the file is as asked afterwards.
ORV_PLATFORM_API bool ProfileDeleteSection(const std::wstring& section, const std::wstring& path);
// Drops the cached copy of every file (tests).
ORV_PLATFORM_API void ProfileFlushCache();

}  // namespace orv
