// Our own private-profile functions: the text engine behind ProfileBatch everywhere and behind
// the direct-mode calls of profile.h on POSIX, with the behaviour of the Windows functions
// described there. On Windows the direct-mode calls are the system's own; these stay callable
// so that one table of cases can compare the two byte for byte. Thread-safe.
#pragma once

#include <string>

#include "platform/profile.h"

namespace orv {

ORV_PLATFORM_API std::wstring TextProfileGetString(const std::wstring& section,
                                                   const std::wstring& key,
                                                   const std::wstring& def,
                                                   const std::wstring& path);
ORV_PLATFORM_API int TextProfileGetInt(const std::wstring& section, const std::wstring& key,
                                       int def, const std::wstring& path);
ORV_PLATFORM_API bool TextProfileWriteString(const std::wstring& section, const std::wstring& key,
                                             const std::wstring& value, const std::wstring& path);
ORV_PLATFORM_API bool TextProfileDeleteSection(const std::wstring& section,
                                               const std::wstring& path);
ORV_PLATFORM_API void TextProfileFlushCache();
// Whether a write of value to key in section is taken: false for an empty or blank section or
// key, a line break anywhere, '=' in the key (or a key starting with '['), ']' in the section.
ORV_PLATFORM_API bool ProfileWriteAllowed(const std::wstring& section, const std::wstring& key,
                                          const std::wstring& value);

}  // namespace orv
