/*
 * Runs the camera and picture commands through entry points looked up by name in libraries loaded
 * at run time. Each typed wrapper pairs a library file with an entry name, and one shared template
 * finds the entry and calls it with the options, the command name and the quiet flag. When no
 * entry can be had, the failure is reported first and the wrapper returns 1.
 */
#include "apps/orvcali/tool_library.h"

#include <map>
#include <string>

#include "apps/orvcali/cli_args.h"
#include "apps/orvcali/cli_text.h"
#include "apps/orvcali/cmd_camera.h"
#include "apps/orvcali/commands.h"
#include "platform/dynlib.h"
#include "platform/paths.h"
#include "platform/text_codec.h"

namespace orvcali {

void* ToolLibraryEntry(const char* file, const char* name) {
  // A build without the library's dependency (a Windows build configured without the libraries
  // of scripts/cross/) names no file: the command says it is not in this build.
  if (*file == '\0') {
    // OrvCaliSimCcd lacks "Camera", hence the second test; OrvCaliReport matches neither and gets
    // the Cairo text.
    Fail(1, std::string(name).find("Camera") != std::string::npos ||
                    std::string(name).find("Ccd") != std::string::npos
                ? "the camera commands are not in this build (it has no OpenCV)"
                : "pictures are not in this build (it has no Cairo)");
    return nullptr;
  }
  static std::map<std::string, orv::LibHandle> loaded;
  const std::wstring path =
      orv::FolderOfAddress(reinterpret_cast<const void*>(&orv::FolderOfAddress)) +
      orv::FromUtf8(file);
  // A new file gets a null handle here, so a failed load stays null and is tried again on the next
  // call.
  orv::LibHandle& library = loaded[file];
  if (library == nullptr) library = orv::LoadLibrary(path);
  if (library == nullptr) {
    Fail(1, ToolText("IDS_WORK_LIBRARY_NOT_LOADED", {orv::ToUtf8(path), orv::LastDynLibErrorText()}));
    return nullptr;
  }
  void* entry = orv::GetProcAddress(library, name);
  if (entry == nullptr) Fail(1, ToolText("IDS_WORK_NO_ENTRY", {orv::ToUtf8(path), name}));
  return entry;
}

namespace {

template <typename Options>
int Call(const char* file, const char* name, const Options& options) {
  using Entry = int (*)(const Options*, const char*, int);
  // The cast is unchecked: the library's function must have exactly this signature and the
  // wrapper's own Options type.
  auto entry = reinterpret_cast<Entry>(ToolLibraryEntry(file, name));
  return entry == nullptr ? 1 : entry(&options, CommandName().c_str(), Quiet() ? 1 : 0);
}

}  // namespace

int CallCameraCalibrate(const CameraCalibrateOptions& options) {
  return Call(ORVCALI_CAMERA_LIBRARY, "OrvCaliCameraCalibrate", options);
}

int CallSimCcd(const SimCcdOptions& options) {
  return Call(ORVCALI_CAMERA_LIBRARY, "OrvCaliSimCcd", options);
}

int CallCameraMarks(const CameraMarksOptions& options) {
  return Call(ORVCALI_CAMERA_LIBRARY, "OrvCaliCameraMarks", options);
}

int CallCameraPlane(const CameraPlaneOptions& options) {
  return Call(ORVCALI_CAMERA_LIBRARY, "OrvCaliCameraPlane", options);
}

int CallReport(const ReportOptions& options) {
  return Call(ORVCALI_PICTURES_LIBRARY, "OrvCaliReport", options);
}

int CallVerifyReport(const VerifyReportCall& call) {
  return Call(ORVCALI_PICTURES_LIBRARY, "OrvCaliVerifyReport", call);
}

}  // namespace orvcali
