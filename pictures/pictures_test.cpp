// The field pictures: both formats are sound files, the colour scale follows the data, flagged
// points are marked where they lie, a picture that cannot be written leaves nothing behind, and
// the pictures' font has every character of their words.
#include <cairo.h>
#if ORV_HAVE_EXPAT
#include <expat.h>
#endif
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "pictures/colour_scale.h"
#include "pictures/field_picture.h"
#include "pictures/fit_picture.h"
#include "pictures/picture_file.h"
#include "pictures/picture_font.h"
#include "platform/text_codec.h"
#include "platform/testing/fault_fs.h"
#include "platform/testing/temp_folder.h"

namespace orv::pictures {
namespace {

// A 100 mm field, 80 mm area: the heat map's left half 0, its right half `right_um`; a 9 x 9 grid
// of small vectors.
FieldPicture TwoHalves(double right_um) {
  FieldPicture p;
  p.title = "test";
  p.field_mm = 100;
  p.area_mm = 80;
  p.heat = {4, 2, -50, -50, 50, 50, {0, 0, right_um, right_um, 0, 0, right_um, right_um}};
  for (int r = 0; r < 9; ++r) {
    for (int c = 0; c < 9; ++c) p.vectors.push_back({-40.0 + 10 * c, 40.0 - 10 * r, 0.002, 0.001});
  }
  p.notes = {"file /tmp/x.cor", "residual rms 1.0 µm"};
  return p;
}

uint32_t At(const Raster& r, double x, double y) {
  return r.pixels[static_cast<size_t>(std::lround(y)) * r.width + std::lround(x)] & 0xffffff;
}

uint32_t Packed(Rgb c) {
  return (static_cast<uint32_t>(c.r * 255 + 0.5) << 16) |
         (static_cast<uint32_t>(c.g * 255 + 0.5) << 8) | static_cast<uint32_t>(c.b * 255 + 0.5);
}

int ColourDistance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift : {0, 8, 16}) d += std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff));
  return d;
}

bool Reddish(uint32_t c) {
  const int r = (c >> 16) & 0xff, g = (c >> 8) & 0xff, b = c & 0xff;
  return r > 180 && g < 80 && b < 80;
}

int RedPixelsNear(const Raster& r, double x, double y, int radius) {
  int n = 0;
  for (int py = int(y) - radius; py <= int(y) + radius; ++py) {
    for (int px = int(x) - radius; px <= int(x) + radius; ++px) {
      if (px >= 0 && py >= 0 && px < r.width && py < r.height && Reddish(At(r, px, py))) ++n;
    }
  }
  return n;
}

struct SvgCount {
  int elements = 0;
  std::string root;
};

#if ORV_HAVE_EXPAT
// Parses bytes as XML; false when they are not well-formed.
bool ParseXml(const std::string& bytes, SvgCount* count) {
  XML_Parser parser = XML_ParserCreate(nullptr);
  XML_SetUserData(parser, count);
  XML_SetStartElementHandler(parser, [](void* data, const XML_Char* name, const XML_Char**) {
    auto* c = static_cast<SvgCount*>(data);
    if (c->elements++ == 0) c->root = name;
  });
  const bool ok =
      XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE) == XML_STATUS_OK;
  XML_ParserFree(parser);
  return ok;
}
#endif

cairo_status_t ReadFrom(void* closure, unsigned char* data, unsigned int length) {
  auto* rest = static_cast<std::string*>(closure);
  if (rest->size() < length) return CAIRO_STATUS_READ_ERROR;
  std::copy(rest->begin(), rest->begin() + length, data);
  rest->erase(0, length);
  return CAIRO_STATUS_SUCCESS;
}

TEST(PicturesTest, BothFormatsAreSoundFiles) {
  FieldPicture p = TwoHalves(300);
  p.vectors[40].flagged = true;
  p.vectors[40].label = 41;
  std::string png, svg, error;
  ASSERT_TRUE(EncodePicture(p, PictureFormat::kPng, &png, &error)) << error;
  ASSERT_TRUE(EncodePicture(p, PictureFormat::kSvg, &svg, &error)) << error;

  std::string rest = png;
  cairo_surface_t* decoded = cairo_image_surface_create_from_png_stream(ReadFrom, &rest);
  ASSERT_EQ(cairo_surface_status(decoded), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(decoded), kPictureWidth);
  EXPECT_EQ(cairo_image_surface_get_height(decoded), kPictureHeight);
  cairo_surface_destroy(decoded);

#if ORV_HAVE_EXPAT
  SvgCount count;
  ASSERT_TRUE(ParseXml(svg, &count));
  EXPECT_EQ(count.root, "svg");
  EXPECT_GT(count.elements, 100);  // paths, glyphs and the heat map's image, not an empty page
#endif
  EXPECT_NE(svg.find("<image"), std::string::npos);
}

// The scale's top is a round value close above the data, so the largest value is (nearly) the top
// colour whatever its size; a fixed top shows the same data paler.
TEST(PicturesTest, ColourScaleFollowsTheData) {
  struct Case {
    double right_um, fixed_top_um, expect_top_um, expect_t;
  } cases[] = {
      {35, 0, 40, 0.875}, {50, 0, 50, 1.0}, {700, 0, 800, 0.875},
      {1000, 0, 1000, 1.0}, {0.2, 0, 1, 0.2},  {40, 80, 80, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.right_um);
    FieldPicture p = TwoHalves(c.right_um);
    p.vectors.clear();
    p.area_mm = 0;
    p.heat_max_um = c.fixed_top_um;
    EXPECT_DOUBLE_EQ(ScaleTopUm(p), c.expect_top_um);
    const Raster r = RenderRaster(p, 1000, 760);
    ASSERT_EQ(r.width, 1000);
    const MapLayout m = LayoutOf(p, r.width, r.height);
    EXPECT_LT(ColourDistance(At(r, m.X(-45), m.Y(20)), Packed(HeatColour(0))), 12);
    EXPECT_LT(ColourDistance(At(r, m.X(45), m.Y(20)), Packed(HeatColour(c.expect_t))), 12);
  }
}

// With an area, the scale covers the values inside it; the field's corners beyond it saturate.
TEST(PicturesTest, ScaleCoversTheAreaAndSaturatesBeyondIt) {
  FieldPicture p;
  p.field_mm = 100;
  p.area_mm = 80;
  p.heat = {5, 5, -50, -50, 50, 50, std::vector<double>(25, 500.0)};
  for (int r = 1; r <= 3; ++r) {
    for (int c = 1; c <= 3; ++c) p.heat.um[r * 5 + c] = 7.0;  // the samples at -25, 0, 25
  }
  EXPECT_DOUBLE_EQ(ScaleTopUm(p), 8);
  const Raster r = RenderRaster(p, 1000, 760);
  const MapLayout m = LayoutOf(p, r.width, r.height);
  EXPECT_LT(ColourDistance(At(r, m.X(5), m.Y(5)), Packed(HeatColour(0.875))), 12);
  EXPECT_LT(ColourDistance(At(r, m.X(-49), m.Y(49)), Packed(HeatColour(1.0))), 12);
  p.area_mm = 0;  // no area: the whole field
  EXPECT_DOUBLE_EQ(ScaleTopUm(p), 500);
}

TEST(PicturesTest, FlaggedPointIsRingedWhereItLies) {
  FieldPicture p = TwoHalves(300);
  const Raster plain = RenderRaster(p, 1200, 860);
  p.vectors[10].flagged = true;  // at (-30, 30)
  p.vectors[10].label = 11;
  const Raster flagged = RenderRaster(p, 1200, 860);
  const MapLayout m = LayoutOf(p, 1200, 860);
  EXPECT_EQ(RedPixelsNear(plain, m.X(-30), m.Y(30), 20), 0);
  EXPECT_GT(RedPixelsNear(flagged, m.X(-30), m.Y(30), 20), 40);
  EXPECT_EQ(RedPixelsNear(flagged, m.X(30), m.Y(-30), 20), 0);  // only there
}

TEST(PicturesTest, MagnificationMakesTheLargestVectorAboutOneSpacing) {
  FieldPicture p = TwoHalves(0);
  p.vectors[3].dx = 0.02;  // 20 um among 10 mm spacing: about x 500
  const double mag = Magnification(p);
  EXPECT_DOUBLE_EQ(mag, 200);  // the round factor at or below 0.9 spacing / longest = 450
  p.vectors[5].dx = 5.0;       // a typing error, flagged: it does not shrink the others
  p.vectors[5].flagged = true;
  EXPECT_DOUBLE_EQ(Magnification(p), 200);
  p.vectors.clear();
  EXPECT_DOUBLE_EQ(Magnification(p), 1);
}

// One fixed scale gives two runs of the same grid one arrow factor, whatever their data: a run
// seven times worse must look seven times worse.
TEST(PicturesTest, FixedScaleFixesTheArrowFactorToo) {
  FieldPicture good = TwoHalves(10), bad = TwoHalves(70);
  good.vectors[3].dx = 0.005;
  bad.vectors[3].dx = 0.035;
  EXPECT_NE(Magnification(good), Magnification(bad));
  good.heat_max_um = bad.heat_max_um = 50;
  EXPECT_EQ(Magnification(good), Magnification(bad));
  EXPECT_DOUBLE_EQ(Magnification(good), 100);  // 0.9 spacing / 50 um = 180, rounded down
}

// An exact fit (largest residual below kExactFitUm) draws no residuals and says so; a dense grid
// keeps at most kMaxArrowsPerSide arrows a side, flagged points always, and says so.
TEST(PicturesTest, ExactFitAndDenseGridsKeepArrowsReadable) {
  FitFacts f;
  f.order = 3;
  f.field_mm = 100;
  f.area_mm = 80;
  for (int i = 0; i < 9; ++i) f.residuals.push_back({-40.0 + 40 * (i % 3), 40.0 - 40 * (i / 3), 1e-7, 0});
  f.max_um = 0.001;
  FieldPicture exact = FitPicture(f);
  EXPECT_TRUE(exact.vectors.empty());
  bool said = false;
  for (const std::string& line : exact.notes) said |= line.find("exact fit") != std::string::npos;
  EXPECT_TRUE(said);

  f.order = 65;
  f.max_um = 20;
  f.residuals.clear();
  for (int i = 0; i < 65 * 65; ++i) {
    f.residuals.push_back({-40.0 + 1.25 * (i % 65), 40.0 - 1.25 * (i / 65), 0.01, 0, i == 66, i + 1});
  }
  FieldPicture dense = FitPicture(f);
  EXPECT_EQ(dense.vectors.size(), 17u * 17u + 1);  // every 4th row and column, and row 67
  EXPECT_TRUE(std::any_of(dense.vectors.begin(), dense.vectors.end(),
                          [](const ErrorVector& v) { return v.label == 67; }));
  EXPECT_NE(dense.vector_note.find("1 point in 4"), std::string::npos);
  f.order = 9;
  f.residuals.resize(81);
  EXPECT_TRUE(FitPicture(f).vector_note.empty());
}

// A shortened arrow always has its legend entry, a flagged one (a typing error) too.
TEST(PicturesTest, ShortenedFlaggedArrowIsTold) {
  FieldPicture p = TwoHalves(0);
  const MapLayout m = LayoutOf(p, 1200, 860);
  std::vector<ErrorVector> typo = {{0, 0, 1.5, 0, true, 5}};
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1200, 860);
  cairo_t* cr = cairo_create(s);
  EXPECT_TRUE(DrawErrorVectors(cr, typo, m, 200, 10));
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

// Degenerate descriptions still give a picture, never a crash or a NaN drawing.
TEST(PicturesTest, DegenerateInputStillDraws) {
  FieldPicture nan_values = TwoHalves(NAN);
  nan_values.vectors[0].dx = NAN;
  FieldPicture no_field;
  no_field.field_mm = 0;
  no_field.area_mm = NAN;
  FieldPicture ragged = TwoHalves(10);
  ragged.heat.um.pop_back();  // rows x cols does not match: drawn without a heat map
  for (const FieldPicture* p : {&nan_values, &no_field, &ragged}) {
    std::string png, error;
    EXPECT_TRUE(EncodePicture(*p, PictureFormat::kPng, &png, &error)) << error;
    EXPECT_FALSE(png.empty());
  }
  std::string bytes, error;
  EXPECT_FALSE(EncodePicture(no_field, PictureFormat::kPng, &bytes, &error, 0, 10));
  EXPECT_TRUE(RenderRaster(no_field, 100000, 10).pixels.empty());
}

// A title names the file without its folders, in the system's way of writing paths.
TEST(PicturesTest, TitleNamesTheFileAlone) {
  struct Case {
    const char* path;
    const char* name;
  };
  const Case cases[] = {
    {"a.cor", "a.cor"}, {"/x/y/a.cor", "a.cor"}, {"x/", ""},
#ifdef _WIN32
    {"C:\\x\\y.cor", "y.cor"}, {"C:y.cor", "y.cor"}, {"\\\\host\\share\\z.cor", "z.cor"},
#else
    {"back\\slash.cor", "back\\slash.cor"},
#endif
  };
  for (const Case& c : cases) EXPECT_EQ(TitleName(c.path), c.name) << c.path;
}

TEST(PicturesTest, FormatComesFromTheExtension) {
  EXPECT_EQ(FormatOfPath(L"/a/b.svg"), PictureFormat::kSvg);
  EXPECT_EQ(FormatOfPath(L"B.PNG"), PictureFormat::kPng);
  EXPECT_EQ(FormatOfPath(L"b.jpg"), std::nullopt);
  EXPECT_EQ(FormatOfPath(L"dir.svg/picture"), std::nullopt);
}

TEST(PicturesTest, FailedWriteLeavesNothingBehind) {
  orv::testing::TempFolder dir;
  const FieldPicture p = TwoHalves(100);
  std::string error;
  ASSERT_TRUE(WritePicture(p, dir.File(L"ok.svg"), &error)) << error;
  EXPECT_FALSE(WritePicture(p, dir.File(L"bad.jpg"), &error));
  EXPECT_NE(error.find("bad.jpg"), std::string::npos);
  EXPECT_FALSE(WritePicture(p, dir.File(L"missing/x.png"), &error));

  // A full disk: the old picture stays whole and no temporary file is left.
  orv::testing::WriteBytes(dir.File(L"old.png"), "old");
  orv::testing::FaultyFileSystem faulty;
  FileSystem* previous = SetFileSystem(&faulty);
  faulty.FailWritesAfterBytes(1000);
  EXPECT_FALSE(WritePicture(p, dir.File(L"old.png"), &error));
  EXPECT_FALSE(WritePicture(p, dir.File(L"new.png"), &error));
  SetFileSystem(previous);
  EXPECT_EQ(orv::testing::ReadBytes(dir.File(L"old.png")), "old");
  EXPECT_FALSE(Fs().FileExists(dir.File(L"new.png")));
  EXPECT_EQ(Fs().ListFiles(dir.path()).size(), 2u);  // ok.svg and old.png
  EXPECT_NE(error.find("nothing written"), std::string::npos);
}

// A note longer than the text block's room goes on in further lines, broken at a space or
// between Chinese characters, never cut inside a word; only a path wider than the room is cut.
TEST(PicturesTest, LongNotesWrapInsteadOfLosingTheirMiddle) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 10, 10);
  cairo_t* cr = cairo_create(surface);
  cairo_set_font_face(cr, PictureFontFace("sans-serif", false));
  cairo_set_font_size(cr, 13);
  struct Case {
    std::string note;
    size_t min_lines;
    bool cut;  // a path wider than the room
  };
  const Case cases[] = {
      {"values taken as marked through the 9 x 9 correction (rounds: 2)", 2, false},
      {"值按经 9 x 9 校正标刻后的结果取得，共两轮，请检查每一轮的测量值是否来自新纸", 2, false},
      {"short", 1, false},
      {"file: /a/very/long/folder/name/that/goes/on/and/on/and/on/field_correction.cor", 2, true},
  };
  const double room = 200;
  for (const Case& c : cases) {
    const std::vector<std::string> lines = WrapNote(cr, c.note, room);
    EXPECT_GE(lines.size(), c.min_lines) << c.note;
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
      cairo_text_extents_t e;
      cairo_text_extents(cr, lines[i].c_str(), &e);
      EXPECT_LE(e.x_advance, room) << c.note << "\n" << lines[i];
      EXPECT_TRUE(i == 0 || lines[i].rfind("  ", 0) == 0) << lines[i];  // the indent
      joined += lines[i];
    }
    EXPECT_EQ(joined.find("…") != std::string::npos, c.cut) << joined;
    // Nothing lost: the same characters, spaces aside.
    auto bare = [](std::string s) {
      s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
      return s;
    };
    if (!c.cut) {
      EXPECT_EQ(bare(joined), bare(c.note));
    }
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

// Every character of the pictures' words (each language table's and the English defaults) is
// the pictures' font's own in both weights, so that no word's outline comes from a system font.
TEST(PictureFontTest, CoversEveryPictureWord) {
  std::vector<std::pair<std::string, std::string>> texts;  // {where, text}
  for (const std::string& name : WordNames()) texts.push_back({name, Word({}, name.c_str())});
  for (const char* table : {"en.lng", "zh_CN.lng"}) {
    std::ifstream in(std::string(ORV_LANG_SOURCE_DIR) + "/" + table);
    ASSERT_TRUE(in) << table;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("IDS_PIC_", 0) != 0 || line.rfind("IDS_PIC_FONT=", 0) == 0) continue;
      const size_t eq = line.find('=');
      texts.push_back({table + (": " + line.substr(0, eq)), line.substr(eq + 1)});
    }
  }
  // What the drawing writes itself: the scale's marks, and the work surface's bilingual label.
  texts.push_back({"marks", "≥ … × µm"});
  texts.push_back({"work surface", "落点误差 (landing error)"});
  EXPECT_GT(texts.size(), 100u);
  for (const auto& [where, text] : texts) {
    for (wchar_t c : FromUtf8(text)) {
      for (bool bold : {false, true}) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
        EXPECT_TRUE(PictureFontHas(c, bold))
            << where << " \"" << text << "\": " << code << (bold ? " bold" : "")
            << " is not in the pictures' font (run tools/make_picture_glyphs.py)";
      }
    }
  }
}

// A character the font lacks is drawn from the system's font: it takes room, and the drawing
// stays sound in both weights.
TEST(PictureFontTest, CharactersItLacksComeFromTheSystemsFont) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 240, 60);
  cairo_t* cr = cairo_create(s);
  for (bool bold : {false, true}) {
    EXPECT_FALSE(PictureFontHas(U'\u9f98', bold));
    cairo_set_font_face(cr, PictureFontFace("sans-serif", bold));
    cairo_set_font_size(cr, 20);
    cairo_text_extents_t two, three;
    cairo_text_extents(cr, "ab", &two);
    cairo_text_extents(cr, "a\u9f98b", &three);
    EXPECT_GT(three.x_advance, two.x_advance + 5) << bold;
    cairo_move_to(cr, 10, 40);
    cairo_show_text(cr, "a\u9f98b \u00b5m \u6821");
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS) << cairo_status_to_string(cairo_status(cr));
  }
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

// The micrometre is the sign whatever the terminal's character set (the test runs in the C
// locale): the pictures draw it with their own font.
TEST(PictureFontTest, MicrometreIsTheSignInEveryLocale) {
  EXPECT_EQ(Word({}, "SIZE"), "size (\u00b5m)");
}

}  // namespace
}  // namespace orv::pictures
