// Export macro of the platform library (libOrvPlatform.so). Symbols are hidden by default; only
// what carries this macro is visible to the other libraries.
#pragma once

// Windows: exported by the library itself (orv_platform_EXPORTS, which CMake defines) and by the code
// compiled into it (ORV_PLATFORM_BUILD), a plain declaration elsewhere (calls go through the import
// library, data through the linker's auto-import).
#if defined(_WIN32)
#if defined(orv_platform_EXPORTS) || defined(ORV_PLATFORM_BUILD)
#define ORV_PLATFORM_API __declspec(dllexport)
#else
#define ORV_PLATFORM_API
#endif
#else
#define ORV_PLATFORM_API __attribute__((visibility("default")))
#endif

namespace orv {
// Which back end this build has (posix/ or win32/), for the few tests and texts that differ.
#if defined(_WIN32)
inline constexpr bool kWindowsBuild = true;
#else
inline constexpr bool kWindowsBuild = false;
#endif
}  // namespace orv
