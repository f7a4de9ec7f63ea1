// The tool's libraries loaded on first use, so that a command starts with only what it needs:
// the camera library (libOrvCaliCamera, OrvCaliCamera.dll: camera calibrate, camera marks, sim
// ccd; links OpenCV) and the pictures library (libOrvCaliPictures: report, sim verify --report;
// links Cairo). They lie beside our other libraries: beside the platform library in a build tree
// (build/bin) and when installed (lib/orvcali, or the one folder on Windows). Main thread only.
#pragma once

// What marks a tool library's entries: the only symbols such a library exports (looked up by
// name, never imported).
#if defined(_WIN32)
#define ORVCALI_TOOL_ENTRY __declspec(dllexport)
#else
#define ORVCALI_TOOL_ENTRY __attribute__((visibility("default")))
#endif

namespace orvcali {

// The entry name of the tool library file (a file name such as "libOrvCaliCamera.so"), loaded on
// the first call; nullptr after Fail(1, ...) has said why it cannot be had.
void* ToolLibraryEntry(const char* file, const char* name);

}  // namespace orvcali
