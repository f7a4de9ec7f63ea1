// The module's load hooks (resource_hooks.h): its dialog templates, bitmaps and icons
// become a resource set of the process's chain, found by id. The set is the folder "resources"
// beside the library when it is there (an installed module), else the source tree's folder the
// build was made from. Loading thread only.
#include <memory>

#include "framework/resources.h"
#include "module/resource_hooks.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text_codec.h"

namespace {

std::shared_ptr<orv::ui::ResourceSet>& ModuleSet() {
  static std::shared_ptr<orv::ui::ResourceSet> set;
  return set;
}

std::wstring ResourceRoot() {
  const std::wstring beside = orv::ModuleFolder() + L"resources";
  if (orv::Fs().FolderExists(beside + L"/dialogs")) return beside;
  return orv::FromUtf8(ORV_RESOURCE_DIR);
}

}  // namespace

extern "C" bool OrvCaliAttachResources() {
  ModuleSet() = std::make_shared<orv::ui::DirectoryResources>("OrvCali", ResourceRoot());
  orv::ui::ResourceChain::Instance().Register(ModuleSet());
  return true;
}

extern "C" void OrvCaliLinkResources() {
  if (ModuleSet() != nullptr) orv::ui::ResourceChain::Instance().Register(ModuleSet());
}

extern "C" void OrvCaliDetachResources() {
  if (ModuleSet() == nullptr) return;
  orv::ui::ResourceChain::Instance().Unregister(ModuleSet().get());
  ModuleSet().reset();
}
