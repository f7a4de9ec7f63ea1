// Export macro of the vision library (libOrvVision.so, OrvVision.dll): the vision service on OpenCV, the frame
// sources of real cameras, videos and pictures, the board calibration and the cross measurement.
// OpenCV is linked by this library alone, so that a program that does not use the camera (the
// tool's commands other than the camera ones) never loads it. Symbols are hidden by default;
// what carries this macro is the library's interface.
#pragma once

// Windows: exported by the library itself (orv_host_vision_EXPORTS, which CMake defines) and by the
// code compiled into it (ORVVISION_BUILD), a plain declaration elsewhere (calls go through the
// import library, data through the linker's auto-import).
#if defined(_WIN32)
#if defined(orv_host_vision_EXPORTS) || defined(ORVVISION_BUILD)
#define ORVVISION_API __declspec(dllexport)
#else
#define ORVVISION_API
#endif
#else
#define ORVVISION_API __attribute__((visibility("default")))
#endif
