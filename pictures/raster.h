// A field picture as pixels for a window (the verification dialog's picture window). Drawn with
// Cairo in picture_file.cpp; a build without Cairo links no_pictures.cpp instead, which draws
// nothing and says so (PicturesInThisBuild), so that a window shows a text in the picture's place.
// Any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "pictures/field_picture.h"

namespace orv::pictures {

// Pixels 0xAARRGGBB (opaque), rows from the top.
struct Raster {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

// Whether this build draws pictures (it has Cairo).
bool PicturesInThisBuild();

// The picture drawn at width x height pixels; empty when the size is not 1..8192 a side, and
// always in a build without pictures.
Raster RenderRaster(const FieldPicture& picture, int width, int height);

}  // namespace orv::pictures
