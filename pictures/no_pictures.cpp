// The pictures' pixels in a build without Cairo: none (raster.h).
#include "pictures/raster.h"

namespace orv::pictures {

bool PicturesInThisBuild() {
  return false;
}

Raster RenderRaster(const FieldPicture&, int, int) {
  return {};
}

}  // namespace orv::pictures
