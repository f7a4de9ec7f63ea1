// Export macro of the framework library (libOrvFramework.so). One library per process, so that
// the front end, the resource chain and the thread queues are shared by the module and the
// application that shows its dialogs. Symbols are hidden by default.
#pragma once

// Windows: exported by the library itself (orv_framework_EXPORTS, which CMake defines) and by the code
// compiled into it (ORV_FRAMEWORK_BUILD), a plain declaration elsewhere (calls go through the import
// library, data through the linker's auto-import).
#if defined(_WIN32)
#if defined(orv_framework_EXPORTS) || defined(ORV_FRAMEWORK_BUILD)
#define ORV_FRAMEWORK_API __declspec(dllexport)
#else
#define ORV_FRAMEWORK_API
#endif
#else
#define ORV_FRAMEWORK_API __attribute__((visibility("default")))
#endif
