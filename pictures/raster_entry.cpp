// libOrvPictures: raster.h's pixels drawn with Cairo, behind the entry of raster_library.h.
#include "pictures/raster_library.h"

extern "C" ORV_PICTURES_ENTRY void OrvPicturesRenderRaster(
    const orv::pictures::FieldPicture* picture, int width, int height,
    orv::pictures::Raster* raster) {
  *raster = orv::pictures::RenderRaster(*picture, width, height);
}
