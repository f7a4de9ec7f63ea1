// Export macro of the host's base library (libOrvBase.so): the marking manager, the main frame,
// the language table and the help opener. Symbols are hidden by default; what carries this macro
// is the library's interface.
#pragma once

// Windows: exported by the library itself (orv_host_base_EXPORTS, which CMake defines) and by the code
// compiled into it (ORVBASE_BUILD), a plain declaration elsewhere (calls go through the import
// library, data through the linker's auto-import).
#if defined(_WIN32)
#if defined(orv_host_base_EXPORTS) || defined(ORVBASE_BUILD)
#define ORVBASE_API __declspec(dllexport)
#else
#define ORVBASE_API
#endif
#else
#define ORVBASE_API __attribute__((visibility("default")))
#endif
