// Run-time loading of shared libraries (the correction engine): dlopen on POSIX, LoadLibraryExW
// with LOAD_WITH_ALTERED_SEARCH_PATH (8) on Windows. A failed load or look-up sets a stable error
// number of ours (below) and keeps the system's text for the debug output. Thread-safe.
#pragma once

#include <string>

#include "platform/platform_api.h"

// <windows.h> makes LoadLibrary LoadLibraryA or LoadLibraryW; here it keeps its own name,
// whichever header came first.
#pragma push_macro("LoadLibrary")
#undef LoadLibrary

namespace orv {

using LibHandle = void*;

enum DynLibError : int {
  kDynLibOk = 0,
  kDynLibNotFound = 126,    // the file is missing
  kDynLibLoadFailed = 193,  // the file exists but could not be loaded
  kDynLibNoEntry = 127,     // an entry is missing
};

// The file name of the shared library called name on this system: "libGalvoFit.so",
// "GalvoFit.dll".
ORV_PLATFORM_API std::wstring LibraryFileName(const std::wstring& name);
// Keeps the library holding address loaded until the process ends, whoever frees it (its
// objects outlive any handle). POSIX libraries are linked with -z nodelete for that instead.
ORV_PLATFORM_API void PinLibraryOf(const void* address);

// dlopen(RTLD_NOW | RTLD_LOCAL) / LoadLibraryExW(path, nullptr, 8); nullptr on failure.
ORV_PLATFORM_API LibHandle LoadLibrary(const std::wstring& path);
ORV_PLATFORM_API void* GetProcAddress(LibHandle lib, const char* name);
ORV_PLATFORM_API void FreeLibrary(LibHandle lib);
// Whether the library at path is loaded in this process now (it is not loaded by asking).
ORV_PLATFORM_API bool IsLibraryLoaded(const std::wstring& path);
// Error number and text of the calling thread's last failed call.
ORV_PLATFORM_API int LastDynLibError();
ORV_PLATFORM_API std::string LastDynLibErrorText();

}  // namespace orv

#pragma pop_macro("LoadLibrary")
