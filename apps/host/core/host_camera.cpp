/*
 * Loads the camera library at run time, looks up its C entry and hands back the camera it makes; a
 * step that fails returns null with the reason in *why.
 */
#include "apps/host/core/host_camera.h"

#include "platform/dynlib.h"
#include "platform/paths.h"
#include "platform/text_codec.h"

std::unique_ptr<HostCamera> LoadHostCamera(const orv::host::WorkSurface* surface,
                                           std::string* why) {
#ifndef ORV_HOST_CAMERA_LIBRARY
  (void)surface;
  *why = "this build has no camera (no vision library)";
  return nullptr;
#else
  // Beside the platform library, as the tool finds its libraries: build/bin in a build tree,
  // lib/orvcali when installed.
  const std::wstring path =
      orv::FolderOfAddress(reinterpret_cast<const void*>(&orv::FolderOfAddress)) +
      orv::FromUtf8(ORV_HOST_CAMERA_LIBRARY);
  // The handle is not released here: the camera's code, its virtual functions included, lies in
  // the library, which must stay loaded while the camera lives.
  const orv::LibHandle library = orv::LoadLibrary(path);
  if (library == nullptr) {
    *why = orv::ToUtf8(path) + " cannot be loaded (" + orv::LastDynLibErrorText() + ")";
    return nullptr;
  }
  auto make =
      reinterpret_cast<HostCameraMakeEntry>(orv::GetProcAddress(library, "OrvHostCameraMake"));
  if (make == nullptr) {
    *why = orv::ToUtf8(path) + " has no entry OrvHostCameraMake";
    return nullptr;
  }
  // The entry returns an object made with new; the unique_ptr takes it over and deletes it through
  // the virtual destructor.
  return std::unique_ptr<HostCamera>(make(surface));
#endif
}
