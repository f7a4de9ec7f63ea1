#include "pictures/picture_font.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <mutex>
#include <utility>

namespace orv::pictures {
namespace {

struct Glyph {
  char32_t code;
  uint16_t advance;  // 1/4096 em
  uint32_t op;       // the first of its ops in kOps
  uint32_t number;   // the first of its numbers in kNumbers
  uint16_t ops;
  uint8_t overstruck;  // bold drawn as the regular outline twice, the second moved right
};

#include "pictures/picture_glyphs.inc"

constexpr double kUnit = 1.0 / 4096;  // a power of two: the outlines scale exactly
constexpr double kOverstrikeEm = 0.04;
// Glyph indices from kFallback on are characters drawn from the fallback font: kFallback + code.
constexpr unsigned long kFallback = 1ul << 24;
// DejaVu Sans's vertical metrics (hhea: 1901 and 483 of 2048).
constexpr double kAscent = 1901.0 / 2048, kDescent = 483.0 / 2048;

struct FaceData {
  std::string fallback;
  bool bold = false;
};
const cairo_user_data_key_t kFaceKey{};

const Glyph* TableOf(bool bold, size_t* size) {
  *size = bold ? std::size(kBold) : std::size(kRegular);
  return bold ? kBold : kRegular;
}

// The index of code's glyph in the table, or -1.
long Find(bool bold, char32_t code) {
  size_t size;
  const Glyph* table = TableOf(bold, &size);
  const Glyph* end = table + size;
  const Glyph* at = std::lower_bound(table, end, code,
                                     [](const Glyph& g, char32_t c) { return g.code < c; });
  return at != end && at->code == code ? at - table : -1;
}

const FaceData& DataOf(cairo_scaled_font_t* font) {
  return *static_cast<const FaceData*>(
      cairo_font_face_get_user_data(cairo_scaled_font_get_font_face(font), &kFaceKey));
}

// The glyph's contours as a path in em units (y downwards), moved right by dx units. TrueType's
// quadratic curves become cairo's cubic ones exactly (the same curve).
void AppendOutline(cairo_t* cr, const Glyph& g, double dx) {
  const char* op = kOps + g.op;
  const int16_t* n = kNumbers + g.number;
  double x = 0, y = 0;  // the current point, units, y upwards
  for (int i = 0; i < g.ops; ++i) {
    switch (op[i]) {
      case 'M':
        x = n[0], y = n[1];
        cairo_move_to(cr, (x + dx) * kUnit, -y * kUnit);
        n += 2;
        break;
      case 'L':
        x = n[0], y = n[1];
        cairo_line_to(cr, (x + dx) * kUnit, -y * kUnit);
        n += 2;
        break;
      case 'Q': {
        const double qx = n[0], qy = n[1], ex = n[2], ey = n[3];
        const double c1x = x + (qx - x) * 2 / 3, c1y = y + (qy - y) * 2 / 3;
        const double c2x = ex + (qx - ex) * 2 / 3, c2y = ey + (qy - ey) * 2 / 3;
        cairo_curve_to(cr, (c1x + dx) * kUnit, -c1y * kUnit, (c2x + dx) * kUnit, -c2y * kUnit,
                       (ex + dx) * kUnit, -ey * kUnit);
        x = ex, y = ey;
        n += 4;
        break;
      }
      default:  // 'Z'
        cairo_close_path(cr);
        break;
    }
  }
}

std::string Utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xc0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3f));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xe0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    s += static_cast<char>(0x80 | (c & 0x3f));
  } else {
    s += static_cast<char>(0xf0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    s += static_cast<char>(0x80 | (c & 0x3f));
  }
  return s;
}

// A character the font lacks, drawn from the system's font at one em, unhinted (hinting at that
// size would ruin the outline).
cairo_status_t RenderFallback(const FaceData& face, char32_t code, cairo_t* cr,
                              cairo_text_extents_t* extents) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  cairo_select_font_face(cr, face.fallback.c_str(), CAIRO_FONT_SLANT_NORMAL,
                         face.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 1.0);
  const std::string text = Utf8(code);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  cairo_move_to(cr, 0, 0);
  cairo_show_text(cr, text.c_str());
  extents->x_advance = e.x_advance;
  return cairo_status(cr);
}

cairo_status_t Init(cairo_scaled_font_t*, cairo_t*, cairo_font_extents_t* extents) {
  extents->ascent = kAscent;
  extents->descent = kDescent;
  extents->height = kAscent + kDescent;
  extents->max_x_advance = 2.0;
  extents->max_y_advance = 0.0;
  return CAIRO_STATUS_SUCCESS;
}

cairo_status_t ToGlyph(cairo_scaled_font_t* font, unsigned long unicode, unsigned long* index) {
  const long found = unicode < kFallback ? Find(DataOf(font).bold, char32_t(unicode)) : -1;
  *index = found >= 0 ? static_cast<unsigned long>(found) : kFallback + (unicode & 0x1fffff);
  return CAIRO_STATUS_SUCCESS;
}

cairo_status_t Render(cairo_scaled_font_t* font, unsigned long index, cairo_t* cr,
                      cairo_text_extents_t* extents) {
  const FaceData& face = DataOf(font);
  if (index >= kFallback) return RenderFallback(face, char32_t(index - kFallback), cr, extents);
  size_t size;
  const Glyph* table = TableOf(face.bold, &size);
  if (index >= size) return CAIRO_STATUS_INVALID_INDEX;
  const Glyph& g = table[index];
  cairo_new_path(cr);
  AppendOutline(cr, g, 0);
  if (g.overstruck) AppendOutline(cr, g, kOverstrikeEm / kUnit);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);  // TrueType's rule: overlaps add up
  cairo_fill(cr);
  extents->x_advance = g.advance * kUnit + (g.overstruck ? kOverstrikeEm : 0.0);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

cairo_font_face_t* PictureFontFace(const std::string& fallback, bool bold) {
  // Never freed: faces live as long as the process, and may be in use on any thread at exit.
  static std::mutex& mutex = *new std::mutex;
  static auto& faces = *new std::map<std::pair<std::string, bool>, cairo_font_face_t*>;
  std::lock_guard<std::mutex> lock(mutex);
  cairo_font_face_t*& face = faces[{fallback, bold}];
  if (face == nullptr) {
    face = cairo_user_font_face_create();
    cairo_user_font_face_set_init_func(face, Init);
    cairo_user_font_face_set_unicode_to_glyph_func(face, ToGlyph);
    cairo_user_font_face_set_render_glyph_func(face, Render);
    cairo_font_face_set_user_data(face, &kFaceKey, new FaceData{fallback, bold},
                                  [](void* data) { delete static_cast<FaceData*>(data); });
  }
  return face;
}

bool PictureFontHas(char32_t code, bool bold) {
  return Find(bold, code) >= 0;
}

}  // namespace orv::pictures
