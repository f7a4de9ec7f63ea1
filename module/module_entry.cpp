// The library entry of libOrvCali.so: load and unload (the attach and detach of the module) and
// the exported InitOrvCaliDLL. No thread and no timer starts here.
#include <atomic>

#include "dialogs/common/orvcali_api.h"
#include "module/resource_hooks.h"
#include "platform/paths.h"

namespace {

std::atomic<bool> g_attached{false};

__attribute__((constructor)) void OnModuleLoad() {
  // The engine, config/, Log/ and the resources are found from this library's own folder, which
  // need not be that of the platform library.
  orv::SetModuleLibrary(reinterpret_cast<const void*>(&OnModuleLoad));
  g_attached = orvcali::AttachResources();
}

__attribute__((destructor)) void OnModuleUnload() {
  if (g_attached) orvcali::DetachResources();
  g_attached = false;
}

}  // namespace

namespace orvcali {

bool ModuleAttached() {
  return g_attached;
}

}  // namespace orvcali

// Links the module's resources into the caller's chain once more, for a caller that keeps its
// own chain.
extern "C" ORVCALI_API void InitOrvCaliDLL() {
  if (g_attached) orvcali::LinkResources();
}
