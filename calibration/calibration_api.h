// Export macro of the calibration library (libOrvCalibration.so): the record, the keyed text
// store, the correction files, CCalAlg, the run log and CUtil. One copy of that code per process,
// shared by the module, the host's base library and the tool. Symbols are hidden by default;
// what carries this macro is the library's interface.
#pragma once

// Windows: exported by the library itself (orv_calibration_EXPORTS, which CMake defines), a
// plain declaration elsewhere (calls go through the import library, data through the linker's
// auto-import).
#if defined(_WIN32)
#if defined(orv_calibration_EXPORTS)
#define ORV_CALIBRATION_API __declspec(dllexport)
#else
#define ORV_CALIBRATION_API
#endif
#else
#define ORV_CALIBRATION_API __attribute__((visibility("default")))
#endif
