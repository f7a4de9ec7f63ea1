// raster.h through libOrvPictures (raster_library.h), loaded on the first call.
#include "pictures/raster_library.h"

#include <cstdio>
#include <string>

#include "platform/dynlib.h"
#include "platform/paths.h"
#include "platform/text_codec.h"

namespace orv::pictures {

namespace {

// The library beside our others (beside the platform library: build/bin in a build tree,
// lib/orvcali when installed), loaded once; nullptr when it cannot be (said on standard error).
RenderRasterEntry Entry() {
  static const RenderRasterEntry entry = []() -> RenderRasterEntry {
    const std::wstring path =
        orv::FolderOfAddress(reinterpret_cast<const void*>(&orv::FolderOfAddress)) +
        orv::FromUtf8(ORV_PICTURES_LIBRARY);
    const orv::LibHandle library = orv::LoadLibrary(path);
    auto found = library == nullptr ? nullptr
                                    : reinterpret_cast<RenderRasterEntry>(
                                          orv::GetProcAddress(library, "OrvPicturesRenderRaster"));
    if (found == nullptr) {
      std::fprintf(stderr, "pictures are not drawn: %s cannot be loaded (%s)\n",
                   orv::ToUtf8(path).c_str(), orv::LastDynLibErrorText().c_str());
    }
    return found;
  }();
  return entry;
}

}  // namespace

bool PicturesInThisBuild() {
  return Entry() != nullptr;
}

Raster RenderRaster(const FieldPicture& picture, int width, int height) {
  Raster raster;
  if (RenderRasterEntry entry = Entry()) entry(&picture, width, height, &raster);
  return raster;
}

}  // namespace orv::pictures
