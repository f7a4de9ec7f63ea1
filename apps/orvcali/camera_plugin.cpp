// Loads the camera library (libOrvCaliCamera, built from cmd_camera.cpp) on the first run of a
// camera command and calls its entries. The library lies beside our other libraries: beside the
// platform library in a build tree (build/bin) and when installed (lib/orvcali). Main thread.
#include <string>

#include "apps/orvcali/cli_args.h"
#include "apps/orvcali/cmd_camera.h"
#include "platform/dynlib.h"
#include "platform/paths.h"
#include "platform/text_codec.h"

namespace orvcali {

namespace {

using CalibrateEntry = int (*)(const CameraCalibrateOptions*, const char*);
using SimCcdEntry = int (*)(const SimCcdOptions*, const char*);

// The entry name of the camera library, or nullptr after saying why it cannot be had.
void* Entry(const char* name) {
  static orv::LibHandle library = nullptr;
  if (!ORVCALI_CAMERA_IN_BUILD) {
    Fail(1, "the camera commands are not in this build (it has no OpenCV)");
    return nullptr;
  }
  const std::wstring path =
      orv::FolderOfAddress(reinterpret_cast<const void*>(&orv::FolderOfAddress)) +
      orv::FromUtf8(ORVCALI_CAMERA_LIBRARY);
  if (library == nullptr) library = orv::LoadLibrary(path);
  if (library == nullptr) {
    Fail(1, "the camera library " + orv::ToUtf8(path) + " cannot be loaded (" +
                orv::LastDynLibErrorText() + ")");
    return nullptr;
  }
  void* entry = orv::GetProcAddress(library, name);
  if (entry == nullptr) Fail(1, orv::ToUtf8(path) + " has no entry " + name);
  return entry;
}

}  // namespace

int CallCameraCalibrate(const CameraCalibrateOptions& options) {
  auto entry = reinterpret_cast<CalibrateEntry>(Entry("OrvCaliCameraCalibrate"));
  return entry == nullptr ? 1 : entry(&options, CommandName().c_str());
}

int CallSimCcd(const SimCcdOptions& options) {
  auto entry = reinterpret_cast<SimCcdEntry>(Entry("OrvCaliSimCcd"));
  return entry == nullptr ? 1 : entry(&options, CommandName().c_str());
}

}  // namespace orvcali
