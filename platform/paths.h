// Where things live: the module's folder (its shared library), the data folder (ORVCALI_HOME when
// set, else the module's folder) and the host executable's folder. Thread-safe.
#pragma once

#include <string>

#include "platform/platform_api.h"

namespace orv {

// Folder, with a trailing separator, of the shared object (or executable) holding address.
ORV_PLATFORM_API std::wstring FolderOfAddress(const void* address);
// The module folder the calibration code uses, with a trailing separator. Tests may override it.
ORV_PLATFORM_API std::wstring ModuleFolder();
ORV_PLATFORM_API void SetModuleFolderForTesting(const std::wstring& folder);  // empty: reset
// ORVCALI_HOME (with a trailing separator) when set, else ModuleFolder().
ORV_PLATFORM_API std::wstring DataFolder();
// Folder of /proc/self/exe, with a trailing separator.
ORV_PLATFORM_API std::wstring ExeFolder();

}  // namespace orv
