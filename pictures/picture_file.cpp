/*
 * Draws a picture on a Cairo surface in memory and hands it over as encoded bytes, a file or raw
 * pixels. WritePicture takes the format from the path, has EncodePicture build all the bytes and
 * only then touches the disk. Cairo's create calls return an error object rather than null, so the
 * code draws straight on and asks for the status afterwards.
 */
#include "pictures/picture_file.h"

#include <cairo-svg.h>
#include <cairo.h>

#include <cwctype>

#include "platform/files.h"
#include "platform/text_codec.h"
#include "platform/write_rule.h"

namespace orv::pictures {
namespace {

constexpr int kMaxSide = 8192;

// Cairo delivers its output in pieces; each is added to the caller's string, which must outlive
// the surface and start out empty.
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

bool Failed(cairo_status_t status, std::string* error) {
  if (status == CAIRO_STATUS_SUCCESS) return false;
  *error = std::string("cannot draw the picture: ") + cairo_status_to_string(status);
  return true;
}

}  // namespace

bool EncodePicture(const FieldPicture& picture, PictureFormat format, std::string* bytes,
                   std::string* error, int width, int height) {
  bytes->clear();
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
    *error = "cannot draw the picture: size " + std::to_string(width) + " x " +
             std::to_string(height) + " out of range";
    return false;
  }
  if (format == PictureFormat::kSvg) {
    cairo_surface_t* svg = cairo_svg_surface_create_for_stream(Append, bytes, width, height);
    cairo_t* cr = cairo_create(svg);
    DrawFieldPicture(cr, picture, width, height);
    // The context holds the drawing's status, so it is read before the context is destroyed.
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_finish(svg);  // writes the document's end
    // Finishing still passes data to Append, so the surface is asked only after it, and an earlier
    // drawing error is kept.
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(svg);
    cairo_surface_destroy(svg);
    return !Failed(status, error);
  }
  cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(img);
  DrawFieldPicture(cr, picture, width, height);
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  // A failed drawing is not encoded, and its own status is the one reported.
  if (status == CAIRO_STATUS_SUCCESS)
    status = cairo_surface_write_to_png_stream(img, Append, bytes);
  cairo_surface_destroy(img);
  return !Failed(status, error);
}

bool WritePicture(const FieldPicture& picture, const std::wstring& path, std::string* error) {
  const std::string name = ToUtf8(path);
  const std::optional<PictureFormat> format = FormatOfPath(path);
  if (!format) {
    *error = name + ": the picture's name must end in .svg or .png";
    return false;
  }
  std::string bytes;
  // Encoded at the default width and height.
  if (!EncodePicture(picture, *format, &bytes, error)) {
    *error = name + ": " + *error;
    return false;
  }
  return WriteOwnFile(path, bytes, kPictureFile, error);
}

bool PicturesInThisBuild() {
  return true;
}

Raster RenderRaster(const FieldPicture& picture, int width, int height) {
  Raster out;
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return out;
  cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(img);
  DrawFieldPicture(cr, picture, width, height);
  cairo_destroy(cr);
  // Pending drawing must reach the memory before the pixels are read directly.
  cairo_surface_flush(img);
  // On failure the raster is returned as constructed, with no pixels.
  if (cairo_surface_status(img) == CAIRO_STATUS_SUCCESS) {
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<size_t>(width) * height);
    const unsigned char* data = cairo_image_surface_get_data(img);
    // A row may be padded beyond width * 4 bytes, so rows are found by stride while the output is
    // packed.
    const int stride = cairo_image_surface_get_stride(img);
    for (int y = 0; y < height; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
      // RGB24 leaves the top byte of each pixel undefined; setting it to 0xff makes the pixel
      // opaque.
      for (int x = 0; x < width; ++x)
        out.pixels[static_cast<size_t>(y) * width + x] = 0xff000000u | row[x];
    }
  }
  cairo_surface_destroy(img);
  return out;
}

}  // namespace orv::pictures
