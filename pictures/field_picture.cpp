#include "pictures/field_picture.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "pictures/colour_scale.h"
#include "pictures/field_scale.h"
#include "pictures/picture_font.h"
#include "platform/text_codec.h"

namespace orv::pictures {
namespace {

// The system's font for what the pictures' font lacks (the words' "FONT": one with the
// language's letters).
thread_local std::string g_font = "sans-serif";
constexpr Rgb kInk{0.12, 0.12, 0.16};
constexpr double kLongestShown = 1.6;  // spacings: longer vectors are drawn shortened
constexpr Rgb kShortened{1.0, 0.72, 0.2};
constexpr Rgb kFlag{0.86, 0.1, 0.1};

void SetColour(cairo_t* cr, Rgb c, double alpha = 1.0) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// The pictures' own font (picture_font.h), with the words' font for what it lacks.
void Font(cairo_t* cr, double size, bool bold = false) {
  cairo_set_font_face(cr, PictureFontFace(g_font, bold));
  cairo_set_font_size(cr, size);
}

// Cairo takes UTF-8 only (other text puts the whole drawing into an error state); a file name
// given in another encoding shows each byte that is no UTF-8 as U+FFFD.
std::string Shown(const std::string& text) {
  return orv::ToUtf8(orv::FromUtf8(text));
}

double TextWidth(cairo_t* cr, const std::string& text) {
  cairo_text_extents_t e;
  // The advance counts leading and trailing spaces, which the ink width would leave out.
  cairo_text_extents(cr, Shown(text).c_str(), &e);
  return e.x_advance;
}

// Text with its baseline at y; align 0 left, 0.5 centred, 1 right of x.
void Text(cairo_t* cr, double x, double y, const std::string& text, double align = 0.0) {
  cairo_move_to(cr, x - TextWidth(cr, text) * align, y);
  cairo_show_text(cr, Shown(text).c_str());
}

// Cuts text in the middle with "…" until it fits width (file paths keep both ends).
std::string Fit(cairo_t* cr, const std::string& given, double width) {
  const std::string text = Shown(given);  // cut whole characters only
  if (TextWidth(cr, text) <= width) return text;
  std::string head = text.substr(0, text.size() / 2), tail = text.substr(text.size() / 2);
  auto cut_utf8 = [](std::string& s, bool from_back) {
    if (s.empty()) return;
    if (from_back) {
      // Bytes of the form 10xxxxxx continue a UTF-8 character; stepping back over them to the lead
      // byte removes the last character whole.
      size_t i = s.size() - 1;
      while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xc0) == 0x80) --i;
      s.erase(i);
    } else {
      size_t i = 1;
      while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xc0) == 0x80) ++i;
      s.erase(0, i);
    }
  };
  // Each pass shortens the longer half by one character, so both ends keep a similar length in
  // bytes. If nothing fits, the mark alone is returned, even when it is wider than width.
  while (!head.empty() || !tail.empty()) {
    if (head.size() >= tail.size()) {
      cut_utf8(head, true);
    } else {
      cut_utf8(tail, false);
    }
    const std::string shown = head + "…" + tail;
    if (TextWidth(cr, shown) <= width) return shown;
  }
  return "…";
}

// A piece a note may be broken before: a word, or one character of a word of Chinese (which has
// no spaces); a path stays whole.
struct Piece {
  std::string text;
  bool space_before;
};

std::vector<Piece> Pieces(const std::string& note) {
  std::vector<Piece> pieces;
  size_t at = 0;
  while (at <= note.size()) {
    size_t end = note.find(' ', at);
    if (end == std::string::npos) end = note.size();
    const std::string word = note.substr(at, end - at);
    const bool path = word.find_first_of("/\\") != std::string::npos;
    bool first = true;
    size_t from = 0;
    // Split before each character that is not ASCII and after each one that is not: ASCII runs
    // stay together.
    for (size_t i = 1; !path && i < word.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(word[i]);
      if ((c & 0xc0) == 0x80) continue;  // inside a character
      const bool wide = (c & 0x80) != 0, after_wide = (word[from] & 0x80) != 0;
      if (!wide && !after_wide) continue;
      pieces.push_back({word.substr(from, i - from), first});
      first = false;
      from = i;
    }
    pieces.push_back({word.substr(from), first});
    at = end + 1;
  }
  return pieces;
}

}  // namespace

std::vector<std::string> WrapNote(cairo_t* cr, const std::string& note, double width) {
  std::vector<std::string> lines;
  std::string line;
  for (const Piece& piece : Pieces(note)) {
    const std::string longer =
        line.empty() ? piece.text : line + (piece.space_before ? " " : "") + piece.text;
    if (!line.empty() && TextWidth(cr, Shown(longer)) > width) {
      lines.push_back(line);
      line = "  " + piece.text;
    } else {
      line = longer;
    }
  }
  lines.push_back(line);
  for (std::string& l : lines) l = Fit(cr, l, width);
  return lines;
}

namespace {

std::string Number(double v) {
  char buf[32];
  // %g keeps six significant digits and drops trailing zeros: 2.50 prints as 2.5 and 20.0 as 20.
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// The heat map as an image: the grid's samples interpolated bilinearly onto pixels.
cairo_surface_t* HeatImage(const SizeGrid& g, double top_um, int width, int height) {
  // The caller destroys the returned surface, also when its creation failed. The grid needs at
  // least two rows and two columns, as each pixel blends samples r and r + 1, c and c + 1.
  cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) return img;
  // Cairo requires a flush before its pixels are written directly, and cairo_surface_mark_dirty
  // afterwards.
  cairo_surface_flush(img);
  unsigned char* data = cairo_image_surface_get_data(img);
  const int stride = cairo_image_surface_get_stride(img);
  for (int py = 0; py < height; ++py) {
    // Pixel centres are mapped onto the samples, the first and last samples lying on the image's
    // edges. With 4 pixel rows and 3 sample rows, py = 0 gives 0.125 * 2 = 0.25, a quarter of the
    // way from row 0 to row 1.
    const double fy = (py + 0.5) / height * (g.rows - 1);
    const int r = std::min(static_cast<int>(fy), g.rows - 2);
    const double v = fy - r;
    // The stride counts bytes and may exceed 4 * width, so the row's start is found before the
    // cast to pixels.
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(py) * stride);
    for (int px = 0; px < width; ++px) {
      const double fx = (px + 0.5) / width * (g.cols - 1);
      const int c = std::min(static_cast<int>(fx), g.cols - 2);
      const double u = fx - c;
      auto at = [&](int rr, int cc) {
        const double s = g.um[static_cast<size_t>(rr) * g.cols + cc];
        // A sample that is not finite counts as 0; otherwise it would spoil all pixels blended
        // from it.
        return std::isfinite(s) ? s : 0.0;
      };
      const double s = (at(r, c) * (1 - u) + at(r, c + 1) * u) * (1 - v) +
                       (at(r + 1, c) * (1 - u) + at(r + 1, c + 1) * u) * v;
      // Sizes above top_um take the last colour, because HeatColour clamps.
      const Rgb k = HeatColour(s / top_um);
      // RGB24 holds a pixel in a native 32-bit word as 0x00RRGGBB; adding 0.5 rounds to the
      // nearest level.
      row[px] = (static_cast<uint32_t>(k.r * 255 + 0.5) << 16) |
                (static_cast<uint32_t>(k.g * 255 + 0.5) << 8) |
                static_cast<uint32_t>(k.b * 255 + 0.5);
    }
  }
  cairo_surface_mark_dirty(img);
  return img;
}

void DrawHeat(cairo_t* cr, const FieldPicture& p, const MapLayout& m, double top_um) {
  const SizeGrid& g = p.heat;
  const double x = m.X(g.x0), y = m.Y(g.y1), w = m.Len(g.x1 - g.x0), h = m.Len(g.y1 - g.y0);
  // Written as a negation so that a NaN extent is turned away too.
  if (!(w > 1) || !(h > 1)) return;
  // About two image pixels per page unit keeps the picture smooth in both formats.
  const int iw = std::clamp(static_cast<int>(w * 1.5), 16, 1600);
  // Both sides get 1.5 pixels per page unit, held to 16..1600: a height of 600 units gives 900
  // rows.
  const int ih = std::clamp(static_cast<int>(h * 1.5), 16, 1600);
  cairo_surface_t* img = HeatImage(g, top_um, iw, ih);
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  cairo_translate(cr, x, y);
  // One image pixel becomes w / iw by h / ih page units, so the image covers the grid's rectangle
  // exactly, whatever the limits did to its size.
  cairo_scale(cr, w / iw, h / ih);
  cairo_set_source_surface(cr, img, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(img);
}

// An arrow from (x, y) to (x + dx, y + dy) in page units, drawn light with a dark edge so that it
// reads on every colour of the scale.
void Arrow(cairo_t* cr, double x, double y, double dx, double dy, double width, Rgb fill) {
  const double len = std::hypot(dx, dy);
  // The head grows with the line width but takes at most 45 % of the length, so a shaft remains.
  // At width 2, a length of 40 has a head of 9 and a length of 10 one of 4.5.
  const double head = std::min(len * 0.45, width * 4.5);
  for (int pass = 0; pass < 2; ++pass) {
    // The first pass is dark and 2 units wider; the second covers its middle and leaves a dark
    // edge of one unit on each side.
    cairo_set_line_width(cr, pass == 0 ? width + 2.0 : width);
    if (pass == 0) {
      SetColour(cr, kInk, 0.85);
    } else {
      SetColour(cr, fill);
    }
    if (len < width) {  // too short to show a direction: a dot
      // This branch also keeps a zero length away from the division by len below. The path is
      // cleared because cairo_arc would draw a line from an existing current point.
      cairo_new_path(cr);
      cairo_arc(cr, x, y, width * 0.9 + (pass == 0 ? 1.0 : 0.0), 0, 2 * M_PI);
      cairo_fill(cr);
      continue;
    }
    const double ux = dx / len, uy = dy / len;
    // The shaft ends inside the head, 0.8 of its length behind the tip, so no gap shows at the
    // base and the line's blunt end stays off the tip.
    const double bx = x + dx - ux * head * 0.8, by = y + dy - uy * head * 0.8;
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, bx, by);
    cairo_stroke(cr);
    cairo_move_to(cr, x + dx, y + dy);
    // The two base corners lie one head length behind the tip, 0.45 of it to either side along the
    // perpendicular (-uy, ux).
    cairo_line_to(cr, x + dx - ux * head - uy * head * 0.45, y + dy - uy * head + ux * head * 0.45);
    cairo_line_to(cr, x + dx - ux * head + uy * head * 0.45, y + dy - uy * head - ux * head * 0.45);
    cairo_close_path(cr);
    if (pass == 0) {
      cairo_stroke_preserve(cr);
    }
    cairo_fill(cr);
  }
}

void DrawOutlines(cairo_t* cr, const FieldPicture& p, const MapLayout& m) {
  const double f = p.field_mm / 2;
  cairo_set_line_width(cr, 2.0);
  SetColour(cr, kInk);
  // The rectangle starts at (-f, +f), the top left corner on the page, since page y runs
  // downwards.
  cairo_rectangle(cr, m.X(-f), m.Y(f), m.Len(p.field_mm), m.Len(p.field_mm));
  cairo_stroke(cr);
  if (p.area_mm > 0) {
    const double a = p.area_mm / 2;
    const double dash[] = {8.0, 5.0};
    cairo_rectangle(cr, m.X(-a), m.Y(a), m.Len(p.area_mm), m.Len(p.area_mm));
    // A solid white line goes under the dashes, so the area's outline shows on dark and light
    // colours alike.
    cairo_set_line_width(cr, 3.0);
    SetColour(cr, {1, 1, 1}, 0.9);
    cairo_stroke_preserve(cr);
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_width(cr, 1.6);
    SetColour(cr, kInk);
    cairo_stroke(cr);
    // The dash pattern stays in the context; without this reset the later lines would be dashed as
    // well.
    cairo_set_dash(cr, nullptr, 0, 0);
  }
}

// Ticks in mm along the bottom and the left of the map, with the centre lines faint.
void DrawAxes(cairo_t* cr, const FieldPicture& p, const MapLayout& m) {
  // A 110 mm field gives 22, rounded down to 20, with ticks from -40 to 40.
  const double step = RoundDown125(p.field_mm / 5);
  const double f = p.field_mm / 2;
  Font(cr, 12);
  SetColour(cr, kInk);
  cairo_set_line_width(cr, 1.0);
  // The small addition saves a tick lost to rounding: for a 0.6 mm field, 0.3 / 0.1 comes out just
  // below 3 and would floor to 2.
  const int k_max = static_cast<int>(std::floor(f / step + 1e-9));
  for (int k = -k_max; k <= k_max; ++k) {
    const double v = k * step;
    cairo_move_to(cr, m.X(v), m.top + m.side);
    cairo_line_to(cr, m.X(v), m.top + m.side + 5);
    cairo_move_to(cr, m.left, m.Y(v));
    cairo_line_to(cr, m.left - 5, m.Y(v));
    cairo_stroke(cr);
    Text(cr, m.X(v), m.top + m.side + 19, Number(v), 0.5);
    Text(cr, m.left - 8, m.Y(v) + 4, Number(v), 1.0);
  }
  Text(cr, m.left + m.side, m.top + m.side + 36, Word(p.words, "X_AXIS"), 1.0);
  Text(cr, m.left - 8, m.top - 8, Word(p.words, "Y_AXIS"), 0.5);
  // Centre cross, faint.
  cairo_set_line_width(cr, 1.0);
  SetColour(cr, {1, 1, 1}, 0.35);
  cairo_move_to(cr, m.X(-f), m.Y(0));
  cairo_line_to(cr, m.X(f), m.Y(0));
  cairo_move_to(cr, m.X(0), m.Y(-f));
  cairo_line_to(cr, m.X(0), m.Y(f));
  cairo_stroke(cr);
}

}  // namespace

// Works in two passes, so that rings and numbers lie on top of all the arrows. mag multiplies the
// errors only, not the positions, and longest_mm limits the arrow after magnification. The result
// tells whether an arrow was shortened, which decides on the legend's entry for it. Text uses the
// font name last set on this thread.
bool DrawErrorVectors(cairo_t* cr, const std::vector<ErrorVector>& vectors, const MapLayout& m,
                      double mag, double longest_mm, uint32_t fill_rgb) {
  const Rgb fill{((fill_rgb >> 16) & 0xff) / 255.0, ((fill_rgb >> 8) & 0xff) / 255.0,
                 (fill_rgb & 0xff) / 255.0};
  const double width = std::clamp(m.side / 360.0, 1.2, 2.6);
  const double cap = m.Len(longest_mm);
  bool shortened = false;
  for (const ErrorVector& v : vectors) {
    // One NaN or infinity makes the sum not finite, so a single test covers all four values.
    if (!std::isfinite(v.x + v.y + v.dx + v.dy)) continue;
    // The minus turns an upward error into an upward arrow on the page. At mag 100 an error of
    // 0.05 mm is drawn as 5 mm of the field.
    double dx = m.Len(v.dx * mag), dy = -m.Len(v.dy * mag);
    const double len = std::hypot(dx, dy);
    Rgb colour = v.flagged ? kFlag : fill;
    if (len > cap) {
      // Both parts shrink by the same factor, which keeps the direction: with cap 40, (30, 40) of
      // length 50 becomes (24, 32).
      dx *= cap / len, dy *= cap / len;
      shortened = true;  // a flagged one stays red, but is shortened all the same
      if (!v.flagged) colour = kShortened;
    }
    Arrow(cr, m.X(v.x), m.Y(v.y), dx, dy, width, colour);
  }
  // Flagged points: a red ring with a white edge and the point's number.
  Font(cr, 14, true);
  for (const ErrorVector& v : vectors) {
    // Only the position must be finite here, so a flagged point whose error is not finite gets its
    // ring although it has no arrow.
    if (!v.flagged || !std::isfinite(v.x + v.y)) continue;
    const double x = m.X(v.x), y = m.Y(v.y), r = std::clamp(m.side / 60.0, 7.0, 16.0);
    cairo_new_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    cairo_set_line_width(cr, 5.0);
    SetColour(cr, {1, 1, 1});
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 3.0);
    SetColour(cr, kFlag);
    cairo_stroke(cr);
    if (v.label > 0) {
      const std::string n = std::to_string(v.label);
      cairo_move_to(cr, x + r + 3, y - r + 2);
      // Taken as a path, the number can be stroked in white first and then filled in red, which
      // keeps it readable over the map. A label of 0 or less leaves the ring without a number.
      cairo_text_path(cr, n.c_str());
      cairo_set_line_width(cr, 3.0);
      SetColour(cr, {1, 1, 1});
      cairo_stroke_preserve(cr);
      SetColour(cr, kFlag);
      cairo_fill(cr);
    }
  }
  return shortened;
}

namespace {

// The colour bar with its ticks; returns the y below it.
double DrawColourScale(cairo_t* cr, const FieldPicture& p, double x, double y, double height,
                       double top_um) {
  double overall = 0.0;
  HeatReference(p, &overall);
  const bool saturated = overall > top_um * (1 + 1e-9);
  Font(cr, 14, true);
  SetColour(cr, kInk);
  Text(cr, x, y, p.heat_caption.empty() ? Word(p.words, "SIZE") : p.heat_caption);
  y += 12;
  const double w = 26;
  cairo_pattern_t* grad = cairo_pattern_create_linear(0, y + height, 0, y);
  for (int i = 0; i <= 16; ++i) {
    const Rgb c = HeatColour(i / 16.0);
    cairo_pattern_add_color_stop_rgb(grad, i / 16.0, c.r, c.g, c.b);
  }
  cairo_rectangle(cr, x, y, w, height);
  cairo_set_source(cr, grad);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(grad);
  SetColour(cr, kInk);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  Font(cr, 13);
  for (double t : Ticks(top_um)) {
    const double ty = y + height - t / top_um * height;
    cairo_move_to(cr, x + w, ty);
    cairo_line_to(cr, x + w + 6, ty);
    cairo_stroke(cr);
    const bool last = t >= top_um * (1 - 1e-9);
    Text(cr, x + w + 10, ty + 4.5, (last && saturated ? "≥ " : "") + Number(t) + " µm");
  }
  if (saturated) {
    Font(cr, 12);
    Text(cr, x, y + height + 28, Word(p.words, "BEYOND_AREA", {Number(std::round(overall))}));
    return y + height + 34;
  }
  return y + height;
}

// The scale arrow: a round length in µm drawn at the vectors' magnification; returns the y below.
double DrawVectorScale(cairo_t* cr, const FieldPicture& p, const MapLayout& m, double mag, double x,
                       double y, double room) {
  Font(cr, 14, true);
  SetColour(cr, kInk);
  Text(cr, x, y,
       (p.vector_caption.empty() ? Word(p.words, "ERROR") : p.vector_caption) + " ×" + Number(mag));
  // The arrow stands for a round length that fits the room.
  const bool fixed = p.heat_max_um > 0 && std::isfinite(p.heat_max_um);
  const double max_um = fixed ? p.heat_max_um : MaxVector(p) * 1000.0;
  double len_um = RoundDown125(std::max(max_um, 1e-3));
  while (m.Len(len_um / 1000.0 * mag) > room && len_um > 1e-3) len_um = RoundDown125(len_um * 0.99);
  const double len = m.Len(len_um / 1000.0 * mag);
  y += 26;
  cairo_rectangle(cr, x - 4, y - 12, len + 16, 24);
  SetColour(cr, HeatColour(0.35));
  cairo_fill(cr);
  Arrow(cr, x + 4, y, len, 0, std::clamp(m.side / 360.0, 1.2, 2.6), {1, 1, 1});
  Font(cr, 13);
  SetColour(cr, kInk);
  Text(cr, x + len + 22, y + 4.5, "= " + Number(len_um) + " µm");
  if (!p.vector_note.empty()) {
    Font(cr, 12);
    Text(cr, x, y + 30, p.vector_note);
    return y + 40;
  }
  return y + 20;
}

// Legend lines for the outlines and the flag; returns the y below.
double DrawLegend(cairo_t* cr, const FieldPicture& p, double x, double y, bool shortened) {
  Font(cr, 13);
  cairo_set_line_width(cr, 2.0);
  SetColour(cr, kInk);
  cairo_move_to(cr, x, y - 4);
  cairo_line_to(cr, x + 28, y - 4);
  cairo_stroke(cr);
  Text(cr, x + 36, y, Word(p.words, "FIELD", {Number(p.field_mm)}));
  if (p.area_mm > 0) {
    y += 20;
    const double dash[] = {8.0, 5.0};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_width(cr, 1.6);
    cairo_move_to(cr, x, y - 4);
    cairo_line_to(cr, x + 28, y - 4);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    Text(cr, x + 36, y, Word(p.words, "AREA", {Number(p.area_mm)}));
  }
  const bool any_flag = std::any_of(p.vectors.begin(), p.vectors.end(),
                                    [](const ErrorVector& v) { return v.flagged; });
  if (any_flag) {
    y += 22;
    // Text leaves a current point behind it, and the arc would be joined to it by a line.
    cairo_new_path(cr);
    cairo_arc(cr, x + 14, y - 5, 7, 0, 2 * M_PI);
    cairo_set_line_width(cr, 3.0);
    SetColour(cr, kFlag);
    cairo_stroke(cr);
    SetColour(cr, kInk);
    Text(cr, x + 36, y, Word(p.words, "FLAGGED"));
  }
  if (shortened) {
    y += 22;
    Arrow(cr, x + 2, y - 5, 26, 0, 2.0, kShortened);
    SetColour(cr, kInk);
    Text(cr, x + 36, y, Word(p.words, "SHORTENED"));
  }
  return y + 10;
}

}  // namespace

void DrawFieldPicture(cairo_t* cr, const FieldPicture& picture, double width, double height) {
  FieldPicture p = picture;
  if (!(p.field_mm > 0) || !std::isfinite(p.field_mm)) p.field_mm = 1.0;
  if (!std::isfinite(p.area_mm)) p.area_mm = 0.0;
  g_font = Word(p.words, "FONT");
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, width, height);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);

  const MapLayout m = LayoutOf(p, width, height);

  Font(cr, 22, true);
  SetColour(cr, kInk);
  Text(cr, 20, 34, Fit(cr, p.title, width - 40));

  // The map: background, heat, outlines, vectors.
  cairo_rectangle(cr, m.left, m.top, m.side, m.side);
  cairo_set_source_rgb(cr, 0.93, 0.93, 0.94);
  cairo_fill(cr);
  const double top_um = ScaleTopUm(p);
  if (!p.heat.Empty()) DrawHeat(cr, p, m, top_um);
  DrawAxes(cr, p, m);
  DrawOutlines(cr, p, m);
  const double mag = Magnification(p);
  cairo_save(cr);
  cairo_rectangle(cr, m.left, m.top, m.side, m.side);
  cairo_clip(cr);
  const bool shortened = DrawErrorVectors(cr, p.vectors, m, mag, Spacing(p) * kLongestShown);
  cairo_restore(cr);
  cairo_rectangle(cr, m.left, m.top, m.side, m.side);
  cairo_set_line_width(cr, 1.0);
  SetColour(cr, kInk, 0.5);
  cairo_stroke(cr);

  // The right-hand column: colour scale, scale arrow, legend, text block.
  const double x = m.left + m.side + 40;
  const double room = width - x - 20;
  double y = m.top + 12;
  if (!p.heat.Empty()) y = DrawColourScale(cr, p, x, y, std::min(260.0, m.side * 0.4), top_um) + 40;
  if (!p.vectors.empty())
    y = DrawVectorScale(cr, p, m, mag, x, y, std::min(room - 110, 170.0)) + 24;
  y = DrawLegend(cr, p, x, y, shortened) + 20;
  Font(cr, 13);
  SetColour(cr, kInk);
  for (const std::string& note : p.notes) {
    for (const std::string& line : WrapNote(cr, note, room)) {
      if (y > height - 8) break;
      Text(cr, x, y, line);
      y += 19;
    }
  }
  cairo_restore(cr);
}

}  // namespace orv::pictures
