// The module's dialog templates, bitmaps and icons, compiled in from resources/dialogs/*.dlg and
// resources/images/*.png at build time (library orv_resource_data). The data is static and
// read-only; any thread may read it.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "framework/resources.h"

namespace orv::module_resources {

std::span<const orv::ui::ResourceBlob> Dialogs();
std::span<const orv::ui::ResourceBlob> Images();

// A resource set over that data, named for error messages.
inline std::shared_ptr<orv::ui::ResourceSet> MakeSet(std::string name) {
  return std::make_shared<orv::ui::EmbeddedResources>(std::move(name), Dialogs(), Images());
}

}  // namespace orv::module_resources
