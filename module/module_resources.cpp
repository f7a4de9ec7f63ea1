// The module's load hooks (resource_hooks.h): its dialog templates, bitmaps and icons, compiled
// into this library (resources/module_resources.h), become a resource set of the process's chain,
// found by id. Loading thread only.
#include "resources/module_resources.h"

#include <memory>

#include "dialogs/common/lang_texts.h"
#include "framework/resources.h"
#include "module/resource_hooks.h"

namespace {

std::shared_ptr<orv::ui::ResourceSet>& ModuleSet() {
  static std::shared_ptr<orv::ui::ResourceSet> set;
  return set;
}

}  // namespace

namespace orvcali {

bool AttachResources() {
  ModuleSet() = orv::module_resources::MakeSet("OrvCali");
  orv::ui::ResourceChain::Instance().Register(ModuleSet());
  // The templates and literals in the language table's language (read on first use).
  orv::UseLanguageTableTexts();
  return true;
}

void LinkResources() {
  if (ModuleSet() != nullptr) orv::ui::ResourceChain::Instance().Register(ModuleSet());
}

void DetachResources() {
  if (ModuleSet() == nullptr) return;
  orv::ui::ResourceChain::Instance().Unregister(ModuleSet().get());
  ModuleSet().reset();
}

}  // namespace orvcali
