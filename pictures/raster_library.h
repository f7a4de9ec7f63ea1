// The entry of libOrvPictures, the pictures' pixels drawn with Cairo (raster_entry.cpp), which
// raster_library.cpp loads on the first picture drawn for a window: the module's dialogs reach
// Cairo through it, so that loading the module loads no Cairo.
#pragma once

#include "pictures/raster.h"

#ifdef _WIN32
#define ORV_PICTURES_ENTRY __declspec(dllexport)
#else
#define ORV_PICTURES_ENTRY __attribute__((visibility("default")))
#endif

namespace orv::pictures {

// OrvPicturesRenderRaster(picture, width, height, raster): RenderRaster's pixels into *raster.
using RenderRasterEntry = void (*)(const FieldPicture* picture, int width, int height,
                                   Raster* raster);

}  // namespace orv::pictures
