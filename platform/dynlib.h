// Run-time loading of shared libraries (the correction engine). A failed load or look-up sets a
// stable error number of ours (below) and keeps dlerror()'s text for the debug output.
// Thread-safe.
#pragma once

#include <string>

#include "platform/platform_api.h"

namespace orv {

using LibHandle = void*;

enum DynLibError : int {
  kDynLibOk = 0,
  kDynLibNotFound = 126,    // the file is missing
  kDynLibLoadFailed = 193,  // the file exists but could not be loaded
  kDynLibNoEntry = 127,     // an entry is missing
};

// dlopen(RTLD_NOW | RTLD_LOCAL); nullptr on failure.
ORV_PLATFORM_API LibHandle LoadLibrary(const std::wstring& path);
ORV_PLATFORM_API void* GetProcAddress(LibHandle lib, const char* name);
ORV_PLATFORM_API void FreeLibrary(LibHandle lib);
// Error number and text of the calling thread's last failed call.
ORV_PLATFORM_API int LastDynLibError();
ORV_PLATFORM_API std::string LastDynLibErrorText();

}  // namespace orv
