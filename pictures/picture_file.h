// A field picture as PNG or SVG bytes, as a file, or as pixels for a window. Files are written
// whole through a temporary file beside the target and renamed (platform/files.h), so a failed
// write leaves no partial picture and an existing one as it was. Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pictures/field_picture.h"
#include "pictures/picture_format.h"
#include "pictures/raster.h"

namespace orv::pictures {

// The default size of a picture: pixels for PNG, points for SVG.
inline constexpr int kPictureWidth = 1200;
inline constexpr int kPictureHeight = 860;

// The picture encoded at width x height; false with *error when Cairo cannot make it.
bool EncodePicture(const FieldPicture& picture, PictureFormat format, std::string* bytes,
                   std::string* error, int width = kPictureWidth, int height = kPictureHeight);

// Writes the picture to path in the format of its extension. False with *error (naming the file)
// for an unknown extension, a picture that cannot be made, or a write that fails.
bool WritePicture(const FieldPicture& picture, const std::wstring& path, std::string* error);

}  // namespace orv::pictures
