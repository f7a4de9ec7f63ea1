/*
 * Composes one RGBA image in layers: a plain ground, the rendered sheet centred on it, then the
 * outline and centre cross. A single scale, px_per_mm, fits the field plus its margin into a
 * square and places both the sheet's marks and the outline, so the two line up.
 */
#include "apps/host/core/field_picture.h"

#include <algorithm>
#include <cmath>

namespace orv::host_app {

namespace {

struct Rgb {
  uint8_t r, g, b;
};
constexpr Rgb kGround{0x50, 0x55, 0x5c};
constexpr Rgb kOutline{0x9a, 0xb8, 0xd8};  // a light colour the marks do not use

// Pixels outside the image are dropped, so callers may draw past its edges; those written are made
// opaque.
void Put(orv::host::RgbaImage& image, int x, int y, Rgb c) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
  uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = 0xff;
}

// A line along x (horizontal) or y, dashed 4 on, 2 off when asked.
void Line(orv::host::RgbaImage& image, int x0, int y0, int length, bool horizontal, bool dashed) {
  // Both ends count: a length of 12 covers 13 pixels, which makes the centre cross symmetric about
  // its centre.
  for (int i = 0; i <= length; ++i) {
    if (dashed && i % 6 >= 4) continue;
    Put(image, horizontal ? x0 + i : x0, horizontal ? y0 : y0 + i, kOutline);
  }
}

}  // namespace

orv::host::RgbaImage DrawFieldView(const orv::host::WorkSurface& surface, int width, int height,
                                   double field_mm, bool errors, bool board_frame,
                                   uint64_t* version) {
  orv::host::RgbaImage image;
  // The negated comparison refuses a NaN field size too.
  if (width <= 0 || height <= 0 || !(field_mm > 0.0)) return image;
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) Put(image, x, y, kGround);

  const int side = std::max(1, std::min(width, height) - 16);
  const double margin = field_mm * 0.04;
  const double half = field_mm / 2 + margin;
  // For a 100 mm field in an 800x616 view, side is 600, margin 4 and half 54, so the scale is 600
  // / 108 = 5.56 px per mm.
  orv::host::SurfaceView view{-half, -half, half, half, side / (2 * half)};
  view.scale_bar = true;
  view.error_overlay = errors;
  view.board_frame = board_frame;
  view.field_mm = field_mm;
  // Read before rendering: a change landing in between leaves the caller with the older version,
  // so comparing it with the surface's shows that a redraw is due.
  if (version != nullptr) *version = surface.Version();
  const orv::host::RgbaImage sheet = surface.Render(view);
  // Without the drawing library (a build without Cairo) the sheet is empty: the outline and the
  // centre still go where the sheet would be.
  const int sheet_w = sheet.width > 0 ? sheet.width : side;
  const int sheet_h = sheet.height > 0 ? sheet.height : side;
  const int x0 = (width - sheet_w) / 2, y0 = (height - sheet_h) / 2;
  for (int y = 0; y < sheet.height; ++y) {
    const int ty = y0 + y;
    if (ty < 0 || ty >= height) continue;
    for (int x = 0; x < sheet.width; ++x) {
      const int tx = x0 + x;
      if (tx < 0 || tx >= width) continue;
      const uint8_t* s = &sheet.pixels[(static_cast<size_t>(y) * sheet.width + x) * 4];
      Put(image, tx, ty, {s[0], s[1], s[2]});
    }
  }

  // The field's outline and centre.
  const double s = view.px_per_mm;
  // In the 100 mm example, with a sheet 600 pixels wide, x0 is 100: left is 100 + 22.2, rounded to
  // 122, and the centre lies at 100 + 300 = 400.
  const int left = static_cast<int>(std::lround(x0 + margin * s));
  const int top = static_cast<int>(std::lround(y0 + margin * s));
  const int size = static_cast<int>(std::lround(field_mm * s));
  Line(image, left, top, size, true, true);
  Line(image, left, top + size, size, true, true);
  Line(image, left, top, size, false, true);
  Line(image, left + size, top, size, false, true);
  const int cx = static_cast<int>(std::lround(x0 + half * s));
  const int cy = static_cast<int>(std::lround(y0 + half * s));
  Line(image, cx - 6, cy, 12, true, false);
  Line(image, cx, cy - 6, 12, false, false);
  return image;
}

}  // namespace orv::host_app
