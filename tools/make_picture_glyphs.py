#!/usr/bin/python3
"""Writes pictures/picture_glyphs.inc: the outlines of the pictures' own font (picture_font.h).

The pictures draw their texts through a font compiled into the program, so that a picture gives
the same outlines on every system and in every format (the same SVG on Linux and Windows). Its
glyphs come from Debian's font packages: DejaVu Sans and DejaVu Sans Bold (fonts-dejavu-core) for
Latin, Greek and the symbols, WenQuanYi Micro Hei (fonts-wqy-microhei) for the Chinese characters
of the pictures' words in every language table (lang/*.lng, keys IDS_PIC_*), of the texts below
that the code writes itself, and the full-width and CJK punctuation. Both fonts have 2048 units
to the em; the outlines are kept as TrueType has them (lines and quadratic curves, implied
on-curve points made explicit) in half units, 1/4096 em, y upwards, no hinting.

It also writes the two fonts' licences (Debian's copyright files) to
pictures/picture_glyphs_licences.txt, which the Windows package carries. Run it with Debian's
python3 and python3-fonttools after a picture word gains a character:
    /usr/bin/python3 tools/make_picture_glyphs.py
The pictures' test PictureFont.CoversEveryPictureWord says when that is due.
"""
import os
import re
import sys

from fontTools.pens.basePen import BasePen
from fontTools.ttLib import TTCollection, TTFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
DEJAVU_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
WQY = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"

# Latin (Basic, Latin-1, Extended-A), Greek, punctuation and the symbols a number or a unit takes.
LATIN = [(0x20, 0x7E), (0xA0, 0x17F), (0x391, 0x3A1), (0x3A3, 0x3A9), (0x3B1, 0x3C9), (0x2010, 0x2027),
         (0x2030, 0x2030), (0x2032, 0x2033), (0x2039, 0x203A), (0x20AC, 0x20AC),
         (0x2122, 0x2122), (0x2190, 0x2193), (0x2212, 0x2212), (0x221E, 0x221E),
         (0x2248, 0x2248), (0x2260, 0x2260), (0x2264, 0x2265), (0xFFFD, 0xFFFD)]
# CJK punctuation and the full-width forms, from the Chinese font.
CJK_PUNCTUATION = [(0x3000, 0x3003), (0x3008, 0x3011), (0xFF01, 0xFF5E)]
# Texts the code draws without a language table (the host's work surface is bilingual).
CODE_TEXTS = ["落点误差 (landing error)"]


def code_points(ranges):
    return [c for lo, hi in ranges for c in range(lo, hi + 1)]


def picture_words():
    texts = list(CODE_TEXTS)
    lang = os.path.join(ROOT, "lang")
    for name in sorted(os.listdir(lang)):
        if name.endswith(".lng"):
            with open(os.path.join(lang, name), encoding="utf-8") as f:
                for line in f:
                    m = re.match(r"IDS_PIC_(\w+)=(.*)", line.rstrip("\r\n"))
                    if m and m.group(1) != "FONT":
                        texts.append(m.group(2))
    return texts


class OutlinePen(BasePen):
    """Collects a glyph's contours as ops M, L, Q, Z and numbers in half units."""

    def __init__(self, glyph_set):
        super().__init__(glyph_set)
        self.ops = []
        self.numbers = []

    def _point(self, p):
        for v in p:
            half = v * 2
            if abs(half - round(half)) > 1e-6:
                raise ValueError("a point off the half-unit grid: %r" % (p,))
            self.numbers.append(int(round(half)))

    def _moveTo(self, p):
        self.ops.append("M")
        self._point(p)

    def _lineTo(self, p):
        self.ops.append("L")
        self._point(p)

    def _qCurveToOne(self, p1, p2):
        self.ops.append("Q")
        self._point(p1)
        self._point(p2)

    def _curveToOne(self, p1, p2, p3):
        raise ValueError("a cubic curve in a TrueType font")

    def _closePath(self):
        self.ops.append("Z")

    def _endPath(self):
        self.ops.append("Z")


class Face:
    def __init__(self, font):
        self.font = font
        self.cmap = font.getBestCmap()
        self.glyphs = font.getGlyphSet()
        assert font["head"].unitsPerEm == 2048

    def outline(self, code):
        name = self.cmap.get(code)
        if name is None:
            return None
        pen = OutlinePen(self.glyphs)
        self.glyphs[name].draw(pen)
        return self.glyphs[name].width * 2, pen.ops, pen.numbers


def main():
    regular, bold = Face(TTFont(DEJAVU)), Face(TTFont(DEJAVU_BOLD))
    cjk = Face(TTCollection(WQY).fonts[0])
    latin = code_points(LATIN)
    chinese = set(code_points(CJK_PUNCTUATION))
    for text in picture_words():
        chinese.update(ord(ch) for ch in text if ord(ch) not in latin)
    ops, numbers = [], []
    shared = {}  # a CJK outline, drawn by both tables

    def add(outline):
        advance, o, n = outline
        entry = (advance, len(ops), len(numbers), len(o))
        ops.extend(o)
        numbers.extend(n)
        return entry

    tables = {"kRegular": [], "kBold": []}
    for code in latin:
        for table, face in (("kRegular", regular), ("kBold", bold)):
            outline = face.outline(code)
            if outline is None:
                sys.exit("DejaVu Sans has no U+%04X" % code)
            tables[table].append((code, add(outline), 0))
    for code in sorted(chinese):
        outline = cjk.outline(code)
        if outline is None:
            sys.exit("WenQuanYi Micro Hei has no U+%04X (%s)" % (code, chr(code)))
        shared[code] = add(outline)
        tables["kRegular"].append((code, shared[code], 0))
        tables["kBold"].append((code, shared[code], 1))

    out = []
    out.append("// The outlines of the pictures' font (picture_font.cpp), written by\n"
               "// tools/make_picture_glyphs.py from DejaVu Sans and DejaVu Sans Bold (Latin, Greek,\n"
               "// symbols; Bitstream Vera and DejaVu licence) and WenQuanYi Micro Hei (Chinese;\n"
               "// Apache 2.0), as Debian's fonts-dejavu-core and fonts-wqy-microhei ship them. Do not\n"
               "// edit: run the tool. Units 1/4096 em, y upwards; ops M L Q Z take 2, 2, 4, 0 numbers.\n")
    out.append("constexpr char kOps[] =\n")
    text = "".join(ops)
    for i in range(0, len(text), 96):
        out.append('    "%s"\n' % text[i:i + 96])
    out.append("    ;\n")
    out.append("constexpr int16_t kNumbers[] = {\n")
    for i in range(0, len(numbers), 16):
        out.append("    " + ", ".join(str(v) for v in numbers[i:i + 16]) + ",\n")
    out.append("};\n")
    for table in ("kRegular", "kBold"):
        out.append("// {code point, advance, first op, first number, ops, overstruck (synthetic bold)}\n")
        out.append("constexpr Glyph %s[] = {\n" % table)
        for code, (advance, op, number, count), overstrike in sorted(tables[table]):
            out.append("    {0x%04X, %d, %d, %d, %d, %d},\n" % (code, advance, op, number, count,
                                                                overstrike))
        out.append("};\n")
    # The fonts' licences as Debian gives them, shipped beside the programs that carry the glyphs.
    with open(os.path.join(ROOT, "pictures", "picture_glyphs_licences.txt"), "w",
              encoding="utf-8", newline="\n") as f:
        f.write("The pictures' font (pictures/picture_glyphs.inc) holds glyph outlines of these "
                "fonts:\n\n")
        for name in ("fonts-dejavu-core", "fonts-wqy-microhei"):
            with open("/usr/share/doc/%s/copyright" % name, encoding="utf-8") as c:
                f.write("==== %s (Debian's copyright file)\n\n%s\n" % (name, c.read()))
    path = os.path.join(ROOT, "pictures", "picture_glyphs.inc")
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("".join(out))
    print("%s: %d glyphs (%d Chinese), %d ops, %d numbers" %
          (path, len(tables["kRegular"]), len(chinese), len(ops), len(numbers)))


if __name__ == "__main__":
    main()
