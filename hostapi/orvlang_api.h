// Export macro of the host's language table library (libOrvLang.so): CLang alone, so that a
// program that only needs texts (the orvcali tool) loads neither the drawing nor the camera
// libraries of the host. Symbols are hidden by default.
#pragma once

// Windows: exported by the library itself (orv_host_lang_EXPORTS, which CMake defines) and by the
// code compiled into it (ORVLANG_BUILD), a plain declaration elsewhere (calls go through the
// import library, data through the linker's auto-import).
#if defined(_WIN32)
#if defined(orv_host_lang_EXPORTS) || defined(ORVLANG_BUILD)
#define ORVLANG_API __declspec(dllexport)
#else
#define ORVLANG_API
#endif
#else
#define ORVLANG_API __attribute__((visibility("default")))
#endif
