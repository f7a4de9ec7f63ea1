#include "simhost/work_surface.h"

#if ORV_HAVE_CAIRO
#include <cairo.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>

#if ORV_HAVE_CAIRO
#include "pictures/colour_scale.h"
#include "pictures/field_picture.h"
#include "pictures/picture_font.h"
#endif
#include "platform/files.h"
#include "platform/write_rule.h"
#include "simhost/clear_place.h"

namespace orv::host {
namespace {

constexpr int kMaxSide = 16384;        // pixels: larger views are refused
constexpr double kBeamMm = 0.05;       // width of a burnt line
constexpr uint32_t kArrow = 0x2f7fd8;  // errors over the marks: blue, apart from the ink
constexpr double kInk[3] = {0x1a / 255.0, 0x1a / 255.0, 0x2e / 255.0};  // marks on the white sheet

#if ORV_HAVE_CAIRO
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
void DrawScaleBar(cairo_t* cr, const SurfaceView& view, ClearPlace* place, int width,
                  int height) {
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
  const PixelBox at = place->Best(CandidatePlaces({0, 0, static_cast<double>(width),
                                              static_cast<double>(height)},
                                             box_w, box_h, 9, false));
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
  const double mag = orv::pictures::Magnification(p);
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
  // Bilingual as the host window's own texts are ("显示落点误差 (show landing errors)"), in the
  // pictures' font, which has these Chinese characters on every system.
  cairo_set_font_face(cr, orv::pictures::PictureFontFace("WenQuanYi Micro Hei", false));
  cairo_set_font_size(cr, 12);
  // Line 1 the caption, line 2 the key arrow with its length.
  const std::string text = "落点误差 (landing error)";
  const std::string figures = "×" + Number(mag) + ": " + Number(arrow_um) + " µm";
  cairo_text_extents_t e, f;
  cairo_text_extents(cr, text.c_str(), &e);
  cairo_text_extents(cr, figures.c_str(), &f);
  // The legend's box (two lines) goes inside the field's outline where it covers the fewest
  // arrows and marks: the bottom right when nothing is in the way, else the first clear place
  // along the bottom, the top, the right and the left, else inside the field.
  const double box_w = std::max(len + 12 + f.x_advance + 6, e.x_advance + 6) + 6, box_h = 34;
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
  const double x = best.left + 6, y = best.top + box_h - 9;
  Label(cr, x, y - 14, text);
  Label(cr, x + len + 12, y + 2, figures);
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

#endif  // ORV_HAVE_CAIRO

}  // namespace

std::vector<LandingError> MarkLandingErrors(const std::vector<LandedLine>& lines) {
  struct Box {
    double x0, y0, x1, y1;
  };
  const size_t n = lines.size();
  std::vector<Box> boxes(n);
  std::vector<size_t> parent(n);
  std::iota(parent.begin(), parent.end(), size_t{0});
  auto root = [&](size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  // Small lines are found through a grid of cells of a mark's size: a mark's lines lie in
  // neighbouring cells. A larger line is a figure of its own.
  std::map<std::pair<long, long>, std::vector<size_t>> cells;
  for (size_t i = 0; i < n; ++i) {
    Box b{1e300, 1e300, -1e300, -1e300};
    for (const PointMm& q : lines[i].nominal) {
      if (!std::isfinite(q.x + q.y)) continue;
      b = {std::min(b.x0, q.x), std::min(b.y0, q.y), std::max(b.x1, q.x), std::max(b.y1, q.y)};
    }
    boxes[i] = b;
    if (b.x0 > b.x1 || b.x1 - b.x0 > kMarkSizeMm || b.y1 - b.y0 > kMarkSizeMm) continue;
    const long cx = std::lround((b.x0 + b.x1) / 2 / kMarkSizeMm);
    const long cy = std::lround((b.y0 + b.y1) / 2 / kMarkSizeMm);
    for (long dx = -1; dx <= 1; ++dx) {
      for (long dy = -1; dy <= 1; ++dy) {
        auto it = cells.find({cx + dx, cy + dy});
        if (it == cells.end()) continue;
        for (size_t j : it->second) {
          const Box& o = boxes[j];
          if (b.x0 - kMarkGapMm <= o.x1 && o.x0 - kMarkGapMm <= b.x1 &&
              b.y0 - kMarkGapMm <= o.y1 && o.y0 - kMarkGapMm <= b.y1) {
            parent[root(i)] = root(j);
          }
        }
      }
    }
    cells[{cx, cy}].push_back(i);
  }
  // Each group: its extent and the sum of its vertices' errors, in the order first met.
  struct Group {
    Box box{1e300, 1e300, -1e300, -1e300};
    double dx = 0, dy = 0;
    int count = 0;
    std::vector<size_t> members;
  };
  std::map<size_t, size_t> index;
  std::vector<Group> groups;
  for (size_t i = 0; i < n; ++i) {
    auto [it, added] = index.try_emplace(root(i), groups.size());
    if (added) groups.emplace_back();
    Group& g = groups[it->second];
    g.members.push_back(i);
    const Box& b = boxes[i];
    g.box = {std::min(g.box.x0, b.x0), std::min(g.box.y0, b.y0), std::max(g.box.x1, b.x1),
             std::max(g.box.y1, b.y1)};
    const LandedLine& line = lines[i];
    for (size_t k = 0; k < line.nominal.size() && k < line.landed.size(); ++k) {
      const double dx = line.landed[k].x - line.nominal[k].x, dy = line.landed[k].y - line.nominal[k].y;
      if (!std::isfinite(dx + dy)) continue;
      g.dx += dx, g.dy += dy, ++g.count;
    }
  }
  std::vector<LandingError> errors;
  for (const Group& g : groups) {
    const bool mark = g.box.x1 - g.box.x0 <= kMarkSizeMm && g.box.y1 - g.box.y0 <= kMarkSizeMm;
    if (mark && g.count > 0) {
      const PointMm c{(g.box.x0 + g.box.x1) / 2, (g.box.y0 + g.box.y1) / 2};
      errors.push_back({c, {c.x + g.dx / g.count, c.y + g.dy / g.count}});
      continue;
    }
    for (size_t i : g.members) {
      const LandedLine& line = lines[i];
      for (size_t k = 0; k < line.nominal.size() && k < line.landed.size(); ++k) {
        errors.push_back({line.nominal[k], line.landed[k]});
      }
    }
  }
  return errors;
}

uint32_t RgbaImage::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

void WorkSurface::Burn(int run, std::vector<PointMm> points) {
  if (points.empty()) return;
  std::lock_guard<std::mutex> lock(mu_);
  lines_.push_back(BurntLine{run, std::move(points)});
  ++version_;
}

void WorkSurface::Clear() {
  std::lock_guard<std::mutex> lock(mu_);
  lines_.clear();
  errors_.clear();
  errors_run_ = 0;
  ++version_;
}

void WorkSurface::SetLandingErrors(int run, std::vector<LandingError> errors) {
  std::lock_guard<std::mutex> lock(mu_);
  errors_ = std::move(errors);
  errors_run_ = run;
  ++version_;
}

std::vector<LandingError> WorkSurface::LastLandingErrors(int* run) const {
  std::lock_guard<std::mutex> lock(mu_);
  if (run != nullptr) *run = errors_run_;
  return errors_;
}

std::vector<BurntLine> WorkSurface::Lines() const {
  std::lock_guard<std::mutex> lock(mu_);
  return lines_;
}

std::vector<BurntLine> WorkSurface::LinesOfRun(int run) const {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<BurntLine> out;
  for (const BurntLine& line : lines_) {
    if (line.run == run) out.push_back(line);
  }
  return out;
}

size_t WorkSurface::LineCount() const {
  std::lock_guard<std::mutex> lock(mu_);
  return lines_.size();
}

uint64_t WorkSurface::Version() const {
  std::lock_guard<std::mutex> lock(mu_);
  return version_;
}

RgbaImage WorkSurface::Render(const SurfaceView& view) const {
#if ORV_HAVE_CAIRO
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
  for (const BurntLine& line : Lines()) {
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
    for (const BurntLine& line : Lines()) {
      for (size_t i = 0; i < line.points.size(); ++i) {
        const PointMm& a = line.points[i];
        const PointMm& b = line.points[i + 1 < line.points.size() ? i + 1 : i];
        place.Line((a.x - view.x0) * s, (view.y1 - a.y) * s, (b.x - view.x0) * s,
                   (view.y1 - b.y) * s);
      }
    }
  }
  if (view.error_overlay) {
    DrawOverlay(cr, view, LastLandingErrors(), &place, image.width, image.height);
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
#else
  (void)view;
  return RgbaImage{};  // drawing needs Cairo, which this build has not
#endif
}

std::string WorkSurface::ToSvg(const SurfaceView& view) const {
  char buf[256];
  const double w = view.x1 - view.x0, h = view.y1 - view.y0;
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  std::snprintf(buf, sizeof buf,
                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.3fmm\" height=\"%.3fmm\" "
                "viewBox=\"%.4f %.4f %.4f %.4f\">\n",
                w, h, view.x0, -view.y1, w, h);
  svg += buf;
  std::snprintf(buf, sizeof buf,
                "<rect x=\"%.4f\" y=\"%.4f\" width=\"%.4f\" height=\"%.4f\" "
                "fill=\"white\"/>\n",
                view.x0, -view.y1, w, h);
  svg += buf;
  svg += "<g fill=\"none\" stroke=\"#1a1a2e\" stroke-width=\"0.05\" stroke-linecap=\"round\">\n";
  for (const BurntLine& line : Lines()) {
    std::snprintf(buf, sizeof buf, "<polyline data-run=\"%d\" points=\"", line.run);
    svg += buf;
    for (size_t i = 0; i < line.points.size(); ++i) {
      // SVG's Y runs downwards: the field's Y is negated.
      std::snprintf(buf, sizeof buf, "%s%.4f,%.4f", i == 0 ? "" : " ", line.points[i].x,
                    -line.points[i].y);
      svg += buf;
    }
    svg += "\"/>\n";
  }
  svg += "</g>\n</svg>\n";
  return svg;
}

std::string EncodePng(const RgbaImage& image) {
#if ORV_HAVE_CAIRO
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
#else
  (void)image;
  return std::string();  // encoding needs Cairo, which this build has not
#endif
}

bool WritePng(const RgbaImage& image, const std::wstring& path) {
  const std::string png = EncodePng(image);
  std::string error;
  return !png.empty() && WriteOwnFile(path, png, kPictureFile, &error);
}

}  // namespace orv::host
