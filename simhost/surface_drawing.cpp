// libOrvSurfaceDrawing: the work surface drawn with Cairo, behind the entries of
// surface_drawing.h.
#include "simhost/surface_drawing.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>

#include "pictures/colour_scale.h"
#include "pictures/field_picture.h"
#include "pictures/field_scale.h"
#include "pictures/picture_font.h"
#include "platform/language.h"
#include "simhost/clear_place.h"

namespace orv::host {
namespace {

constexpr int kMaxSide = 16384;        // pixels: larger views are refused
constexpr double kBeamMm = 0.05;       // width of a burnt line
constexpr uint32_t kArrow = 0x2f7fd8;  // errors over the marks: blue, apart from the ink
constexpr double kInk[3] = {0x1a / 255.0, 0x1a / 255.0, 0x2e / 255.0};  // marks on the white sheet

std::string Number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// A label on a white box, its baseline's left end at (x, y).
void Label(cairo_t* cr, double x, double y, const std::string& text) {
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  cairo_rectangle(cr, x - 3, y + e.y_bearing - 3, e.x_advance + 6, e.height + 6);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, kInk[0], kInk[1], kInk[2]);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, text.c_str());
}

// A bar of a round length with its label above it: bottom left, or the first place along the
// window's edges, else inside it, that covers no mark, arrow or legend (else the one that
// covers the fewest).
void DrawScaleBar(cairo_t* cr, const SurfaceView& view, ClearPlace* place, int width, int height) {
  const double s = view.px_per_mm;
  const double mm = orv::pictures::RoundDown125((view.x1 - view.x0) / 5);
  const double len = mm * s;
  if (len < 4 || len > width - 24) return;
  cairo_set_font_face(cr, orv::pictures::PictureFontFace("sans-serif", false));
  cairo_set_font_size(cr, 12);
  const std::string text = Number(mm) + " mm";
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  // The box: the label's line (baseline 15 below its top) and the bar 9 to 13 below that.
  const double box_w = std::max(len, e.x_advance) + 6, box_h = 27;
  const PixelBox at = place->Best(CandidatePlaces(
      {0, 0, static_cast<double>(width), static_cast<double>(height)}, box_w, box_h, 9, false));
  place->Box(at);
  const double x = at.left + 3, y = at.top + 24;
  cairo_rectangle(cr, x - 3, y - 7, len + 6, 10);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
  cairo_fill(cr);
  cairo_rectangle(cr, x, y - 4, len, 4);
  cairo_set_source_rgb(cr, kInk[0], kInk[1], kInk[2]);
  cairo_fill(cr);
  Label(cr, x, y - 12, text);
}

// The landing errors magnified, one arrow per cell of a 40 x 40 division of the window (a figure
// has many vertices close together), and their scale bottom right.
void DrawOverlay(cairo_t* cr, const SurfaceView& view, const std::vector<LandingError>& errors,
                 ClearPlace* place, int width, int height) {
  const double cell = std::max(view.x1 - view.x0, view.y1 - view.y0) / 40;
  std::map<std::pair<long, long>, orv::pictures::ErrorVector> thinned;
  for (const LandingError& e : errors) {
    const std::pair<long, long> key{std::lround(e.nominal.x / cell),
                                    std::lround(e.nominal.y / cell)};
    if (!std::isfinite(e.nominal.x + e.nominal.y + e.landed.x + e.landed.y)) continue;
    thinned.emplace(key,
                    orv::pictures::ErrorVector{e.nominal.x, e.nominal.y, e.landed.x - e.nominal.x,
                                               e.landed.y - e.nominal.y});
  }
  if (thinned.empty()) return;
  orv::pictures::FieldPicture p;
  p.field_mm = view.x1 - view.x0;
  for (const auto& [key, v] : thinned) p.vectors.push_back(v);
  // The fit pictures' magnification (the longest arrow about one spacing of the marks), for a
  // spacing of at most an eighth of the view: a run stopped after a few marks far apart would
  // otherwise draw arrows across the field.
  double mag = orv::pictures::Magnification(p);
  const double spacing = orv::pictures::Spacing(p), widest = (view.x1 - view.x0) / 8;
  if (spacing > widest) mag = orv::pictures::RoundDown125(mag * widest / spacing);
  // A layout whose X and Y are the window's pixels: any half size, scaled to px_per_mm.
  orv::pictures::MapLayout m;
  const double s = view.px_per_mm;
  m.half_mm = 1.0;
  m.side = 2.0 * s;
  m.left = (-1.0 - view.x0) * s;
  m.top = (view.y1 - 1.0) * s;
  // Arrows are shortened only when far longer than the typical one (a stray point), never all.
  std::vector<double> lengths;
  for (const auto& v : p.vectors) lengths.push_back(std::hypot(v.dx, v.dy));
  std::nth_element(lengths.begin(), lengths.begin() + lengths.size() / 2, lengths.end());
  const double longest = std::max((view.x1 - view.x0) / 10, 3 * lengths[lengths.size() / 2] * mag);
  orv::pictures::DrawErrorVectors(cr, p.vectors, m, mag, longest, kArrow);

  double max_mm = 0;
  for (const auto& v : p.vectors) max_mm = std::max(max_mm, std::hypot(v.dx, v.dy));
  double arrow_um = orv::pictures::RoundDown125(std::max(max_mm * 1000.0, 1e-3));
  while (arrow_um * 1e-3 * mag * s > width / 4.0 && arrow_um > 1e-3)
    arrow_um = orv::pictures::RoundDown125(arrow_um * 0.99);
  const double len = arrow_um * 1e-3 * mag * s;
  // In the host's language, in the pictures' font, which has these Chinese characters on every
  // system. Line 1 the caption with the frame the errors are measured in, line 2 the key arrow
  // with its length, in the board's frame line 3 where that frame lies.
  cairo_set_font_face(cr, orv::pictures::PictureFontFace("WenQuanYi Micro Hei", false));
  cairo_set_font_size(cr, 12);
  const bool english = orv::EnglishChosen();
  std::string text = english ? "Landing errors against the galvo's axes" : "落点误差，对照振镜的轴";
  std::string where;
  if (view.board_frame) {
    text = english ? "Landing errors in the board's frame" : "落点误差，在标定板坐标系中";
    char line[128];
    std::snprintf(line, sizeof line,
                  english ? "the board: %.3f, %.3f mm, %.2f mrad" : "标定板：%.3f, %.3f mm, %.2f mrad",
                  view.board_dx_mm, view.board_dy_mm, view.board_turn_mrad);
    where = line;
  }
  const std::string figures = "×" + Number(mag) + ": " + Number(arrow_um) + " µm";
  cairo_text_extents_t e, f, w;
  cairo_text_extents(cr, text.c_str(), &e);
  cairo_text_extents(cr, figures.c_str(), &f);
  cairo_text_extents(cr, where.c_str(), &w);
  // The legend's box (two or three lines) goes inside the field's outline where it covers the fewest
  // arrows and marks: the bottom right when nothing is in the way, else the first clear place
  // along the bottom, the top, the right and the left, else inside the field.
  const double box_w = std::max({len + 12 + f.x_advance + 6, e.x_advance + 6, w.x_advance + 6}) + 6;
  const double box_h = where.empty() ? 34 : 50;
  const double half = view.field_mm > 0 ? view.field_mm / 2 : 0;
  const double fx0 = half > 0 ? std::max(0.0, (-half - view.x0) * s) : 0.0;
  const double fy0 = half > 0 ? std::max(0.0, (view.y1 - half) * s) : 0.0;
  const double fx1 = half > 0 ? std::min<double>(width, (half - view.x0) * s) : width;
  const double fy1 = half > 0 ? std::min<double>(height, (view.y1 + half) * s) : height;
  auto px = [&](double x_mm) { return (x_mm - view.x0) * s; };
  auto py = [&](double y_mm) { return (view.y1 - y_mm) * s; };
  for (const auto& v : p.vectors)
    place->Line(px(v.x), py(v.y), px(v.x + v.dx * mag), py(v.y + v.dy * mag));
  const PixelBox best =
      place->Best(CandidatePlaces({fx0, fy0, fx1 - fx0, fy1 - fy0}, box_w, box_h, 6, true));
  place->Box(best);
  cairo_rectangle(cr, best.left, best.top, box_w, box_h);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
  cairo_fill(cr);
  const double x = best.left + 6, y = best.top + 25;
  Label(cr, x, y - 14, text);
  Label(cr, x + len + 12, y + 2, figures);
  if (!where.empty()) Label(cr, x, y + 18, where);
  orv::pictures::MapLayout key = m;
  key.left = 0, key.top = 0, key.half_mm = 1.0, key.side = 2.0 * s;  // page units = mm * s
  orv::pictures::DrawErrorVectors(
      cr, {orv::pictures::ErrorVector{x / s - 1.0, 1.0 - (y - 2) / s, arrow_um * 1e-3, 0}}, key,
      mag, 1e9, kArrow);
}

// The RGBA bytes of a cairo RGB24 surface.
void CopyPixels(cairo_surface_t* img, RgbaImage* image) {
  cairo_surface_flush(img);
  const unsigned char* data = cairo_image_surface_get_data(img);
  const int stride = cairo_image_surface_get_stride(img);
  for (int y = 0; y < image->height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    uint8_t* out = &image->pixels[static_cast<size_t>(y) * image->width * 4];
    for (int x = 0; x < image->width; ++x) {
      out[4 * x] = static_cast<uint8_t>(row[x] >> 16);
      out[4 * x + 1] = static_cast<uint8_t>(row[x] >> 8);
      out[4 * x + 2] = static_cast<uint8_t>(row[x]);
      out[4 * x + 3] = 0xff;
    }
  }
}

cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

RgbaImage DrawSheet(const std::vector<BurntLine>& lines, const std::vector<LandingError>& errors,
                    const SurfaceView& view) {
  RgbaImage image;
  const double s = view.px_per_mm;
  const double w = (view.x1 - view.x0) * s, h = (view.y1 - view.y0) * s;
  if (!(s > 0.0) || !(w >= 1.0) || !(h >= 1.0) || w > kMaxSide || h > kMaxSide) return image;
  image.width = static_cast<int>(std::ceil(w));
  image.height = static_cast<int>(std::ceil(h));
  image.pixels.assign(static_cast<size_t>(image.width) * image.height * 4, 0xff);
  cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width, image.height);
  cairo_t* cr = cairo_create(img);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);

  // Field mm to pixels: x right, y down.
  cairo_save(cr);
  cairo_translate(cr, -view.x0 * s, view.y1 * s);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  const double width_px = std::max(1.0, kBeamMm * s);
  cairo_set_line_width(cr, width_px);
  cairo_set_source_rgb(cr, kInk[0], kInk[1], kInk[2]);
  for (const BurntLine& line : lines) {
    const PointMm& a = line.points[0];
    if (!std::isfinite(a.x + a.y)) continue;
    if (line.points.size() == 1) {  // a dot: a round cap of a line of no length
      cairo_arc(cr, a.x * s, -a.y * s, width_px / 2 + 0.25, 0, 2 * M_PI);
      cairo_fill(cr);
      continue;
    }
    cairo_move_to(cr, a.x * s, -a.y * s);
    for (size_t i = 1; i < line.points.size(); ++i) {
      const PointMm& b = line.points[i];
      if (std::isfinite(b.x + b.y)) cairo_line_to(cr, b.x * s, -b.y * s);
    }
    cairo_stroke(cr);
  }
  cairo_restore(cr);

  // What the legend and the scale bar keep clear of: the marks, then the arrows and the legend.
  ClearPlace place(image.width, image.height);
  if (view.error_overlay || view.scale_bar) {
    for (const BurntLine& line : lines) {
      for (size_t i = 0; i < line.points.size(); ++i) {
        const PointMm& a = line.points[i];
        const PointMm& b = line.points[i + 1 < line.points.size() ? i + 1 : i];
        place.Line((a.x - view.x0) * s, (view.y1 - a.y) * s, (b.x - view.x0) * s,
                   (view.y1 - b.y) * s);
      }
    }
  }
  if (view.error_overlay) {
    DrawOverlay(cr, view, errors, &place, image.width, image.height);
  }
  if (view.scale_bar) DrawScaleBar(cr, view, &place, image.width, image.height);
  cairo_destroy(cr);
  if (cairo_surface_status(img) == CAIRO_STATUS_SUCCESS) {
    CopyPixels(img, &image);
  } else {
    image = RgbaImage();
  }
  cairo_surface_destroy(img);
  return image;
}

std::string PngOf(const RgbaImage& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4) {
    return std::string();
  }
  cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
  std::string png;
  if (cairo_surface_status(img) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(img);
    unsigned char* data = cairo_image_surface_get_data(img);
    const int stride = cairo_image_surface_get_stride(img);
    for (int y = 0; y < image.height; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
      const uint8_t* in = &image.pixels[static_cast<size_t>(y) * image.width * 4];
      for (int x = 0; x < image.width; ++x) {
        // Cairo keeps colours premultiplied by their alpha.
        const uint32_t a = in[4 * x + 3];
        auto pre = [a](uint8_t c) { return (c * a + 127) / 255; };
        row[x] =
            (a << 24) | (pre(in[4 * x]) << 16) | (pre(in[4 * x + 1]) << 8) | pre(in[4 * x + 2]);
      }
    }
    cairo_surface_mark_dirty(img);
    if (cairo_surface_write_to_png_stream(img, AppendBytes, &png) != CAIRO_STATUS_SUCCESS)
      png.clear();
  }
  cairo_surface_destroy(img);
  return png;
}

}  // namespace
}  // namespace orv::host

extern "C" ORV_SURFACE_DRAWING_ENTRY void OrvSurfaceRender(
    const std::vector<orv::host::BurntLine>* lines,
    const std::vector<orv::host::LandingError>* errors, const orv::host::SurfaceView* view,
    orv::host::RgbaImage* image) {
  *image = orv::host::DrawSheet(*lines, *errors, *view);
}

extern "C" ORV_SURFACE_DRAWING_ENTRY void OrvSurfaceEncodePng(const orv::host::RgbaImage* image,
                                                              std::string* png) {
  *png = orv::host::PngOf(*image);
}
