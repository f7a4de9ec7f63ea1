// Export macro of the vision library (libOrvVision.so, OrvVision.dll): the vision service on
// OpenCV, the camera sources, the board calibration and the cross measurement. OpenCV is linked
// by this library alone, so that a program that does not use the camera (the tool's commands
// other than the camera ones) never loads it. Symbols are hidden by default; what carries this
// macro is the library's interface. Windows: exported by the library itself
// (orv_host_vision_EXPORTS, which CMake defines), a plain declaration elsewhere (calls go
// through the import library, data through the linker's auto-import).
#pragma once

#if defined(_WIN32)
#if defined(orv_host_vision_EXPORTS)
#define ORVVISION_API __declspec(dllexport)
#else
#define ORVVISION_API
#endif
#else
#define ORVVISION_API __attribute__((visibility("default")))
#endif
