// Export macro of the module library (libOrvCali.so). The calibration code is compiled into that
// library; what carries ORVCALI_API is the module's exported interface, all else stays hidden.
#pragma once

// Windows: exported by the library itself (orvcali_module_EXPORTS, which CMake defines) and by the code
// compiled into it (ORVCALI_BUILD), a plain declaration elsewhere (calls go through the import
// library, data through the linker's auto-import).
#if defined(_WIN32)
#if defined(orvcali_module_EXPORTS) || defined(ORVCALI_BUILD)
#define ORVCALI_API __declspec(dllexport)
#else
#define ORVCALI_API
#endif
#else
#define ORVCALI_API __attribute__((visibility("default")))
#endif
