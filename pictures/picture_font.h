// The pictures' own font: glyph outlines compiled into the program (picture_glyphs.inc, written
// by tools/make_picture_glyphs.py from Debian's DejaVu Sans and WenQuanYi Micro Hei), drawn as a
// cairo user font. Cairo turns glyphs into outlines taken from the system's font back end
// (FreeType on Linux, GDI on Windows), which differ; outlines of our own are the same on every
// system and in every format, so one picture gives the same SVG on Linux and Windows and the
// same pixels. The font has Latin, Greek, the symbols of numbers and units, in regular and bold,
// and the Chinese characters of the pictures' words (bold drawn overstruck). A character it
// lacks (a Chinese file name, say) is drawn from the system's font named `fallback` (the words'
// "FONT"), and only such a character differs between systems.
// Faces are made once per (fallback, bold) and kept for the life of the process; any thread.
#pragma once

#include <string>

typedef struct _cairo_font_face cairo_font_face_t;

namespace orv::pictures {

// The face to pass to cairo_set_font_face; owned by this file (do not destroy it).
cairo_font_face_t* PictureFontFace(const std::string& fallback, bool bold);

// Whether the font has its own outline of the character (not the fallback's).
bool PictureFontHas(char32_t code, bool bold);

}  // namespace orv::pictures
