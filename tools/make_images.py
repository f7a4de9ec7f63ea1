#!/usr/bin/env python3
"""Draws the module's bitmaps and icons and writes them as PNG files.

The CCD wizard's four stage banners (18029-18032, 420 x 32, 24 bits) show the stages left to
right, joined by arrows: a checkerboard (camera calibration), the labels 3x3 and 9x9, and an eye
(what you see is what you get). Banner n draws stages 0..n and the arrows between them in green,
the rest in grey. The manual correction dialog's icons 103-105 (32 x 32, 16 colours) show the
three shape corrections of a field: pincushion, trapezoid and parallelogram.

Only the standard library is used: PNG is written with zlib and struct. The output is a pure
function of this file, so resources/check_resources.py can redraw and compare.

Usage: make_images.py [--out DIR]   (default: resources/images beside this tool's folder)
"""

import argparse
import os
import struct
import sys
import zlib

BANNER_W, BANNER_H = 420, 32
ICON_W, ICON_H = 32, 32

FACE = (240, 240, 240)  # the dialog face the banner sits on
WHITE = (255, 255, 255)
GREEN = (30, 150, 60)
GREY = (170, 170, 170)
PUPIL_GREEN = (20, 70, 30)
PUPIL_GREY = (110, 110, 110)

# The 16 colours of the classic 4-bit palette, in their usual order.
PALETTE16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
KEY = 5  # dark magenta: never drawn, written as the transparent entry
SILVER, GRAY, NAVY, BLUE, RED = 7, 8, 4, 12, 9

# 5 x 7 glyphs for the banner labels ('x' is the multiplication sign).
GLYPHS = {
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "9": ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
    "x": ["00000", "10001", "01010", "00100", "01010", "10001", "00000"],
}


class Canvas:
    """A width x height grid of pixel values (RGB tuples or palette indexes)."""

    def __init__(self, width, height, fill):
        self.width, self.height = width, height
        self.rows = [[fill] * width for _ in range(height)]

    def put(self, x, y, value):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.rows[y][x] = value

    def rect(self, x0, y0, x1, y1, value):
        """Fills the pixels x0 <= x < x1, y0 <= y < y1."""
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.put(x, y, value)

    def frame(self, x0, y0, x1, y1, value, thick=1):
        self.rect(x0, y0, x1, y0 + thick, value)
        self.rect(x0, y1 - thick, x1, y1, value)
        self.rect(x0, y0, x0 + thick, y1, value)
        self.rect(x1 - thick, y0, x1, y1, value)

    def shape(self, inside, value):
        """Sets every pixel whose centre satisfies inside(x, y)."""
        for y in range(self.height):
            for x in range(self.width):
                if inside(x + 0.5, y + 0.5):
                    self.rows[y][x] = value

    def polyline(self, points, value, thick=2, dash=0):
        """Strokes the path through points with a square pen; dash > 0 draws dash-long pieces."""
        travelled = 0.0
        for (ax, ay), (bx, by) in zip(points, points[1:]):
            steps = max(1, int(max(abs(bx - ax), abs(by - ay)) * 4))
            for i in range(steps + 1):
                t = i / steps
                if dash and int((travelled + t * _dist(ax, ay, bx, by)) / dash) % 2:
                    continue
                x, y = ax + (bx - ax) * t, ay + (by - ay) * t
                for dy in range(thick):
                    for dx in range(thick):
                        self.put(int(x - thick / 2 + 0.5) + dx, int(y - thick / 2 + 0.5) + dy, value)
            travelled += _dist(ax, ay, bx, by)

    def text(self, x, y, chars, value, scale):
        for ch in chars:
            for gy, line in enumerate(GLYPHS[ch]):
                for gx, bit in enumerate(line):
                    if bit == "1":
                        self.rect(x + gx * scale, y + gy * scale,
                                  x + (gx + 1) * scale, y + (gy + 1) * scale, value)
            x += 6 * scale


def _dist(ax, ay, bx, by):
    return ((bx - ax) ** 2 + (by - ay) ** 2) ** 0.5


# ---- banners ----

STAGE_X = [45, 155, 265, 375]  # centre of each stage's picture
MID_Y = 16


def _checkerboard(c, cx, colour):
    x0, y0, cell = cx - 12, MID_Y - 12, 6
    for j in range(4):
        for i in range(4):
            fill = colour if (i + j) % 2 == 0 else WHITE
            c.rect(x0 + i * cell, y0 + j * cell, x0 + (i + 1) * cell, y0 + (j + 1) * cell, fill)
    c.frame(x0 - 1, y0 - 1, x0 + 25, y0 + 25, colour)


def _label(c, cx, digit, colour):
    c.rect(cx - 24, 4, cx + 24, 28, WHITE)
    c.frame(cx - 24, 4, cx + 24, 28, colour, thick=2)
    # three 5 x 7 glyphs at scale 2 with one blank column between: 3 * 12 - 2 = 34 wide
    c.text(cx - 17, MID_Y - 7, digit + "x" + digit, colour, 2)


def _eye(c, cx, colour, pupil):
    half_w, half_h = 26.0, 12.0

    def lids(x, y, shrink):
        u = (x - cx) / (half_w - shrink)
        return abs(u) < 1 and abs(y - MID_Y) < (half_h - shrink) * (1 - u * u)

    c.shape(lambda x, y: lids(x, y, 0), colour)
    c.shape(lambda x, y: lids(x, y, 2.2), WHITE)
    c.shape(lambda x, y: (x - cx) ** 2 + (y - MID_Y) ** 2 < 7.5 ** 2, colour)
    c.shape(lambda x, y: (x - cx) ** 2 + (y - MID_Y) ** 2 < 3.5 ** 2, pupil)
    c.shape(lambda x, y: (x - cx - 3) ** 2 + (y - MID_Y + 3) ** 2 < 1.5 ** 2, WHITE)


def _arrow(c, x0, x1, colour):
    c.rect(x0, MID_Y - 1, x1 - 8, MID_Y + 2, colour)
    c.shape(lambda x, y: x1 - 9 <= x <= x1 and abs(y - MID_Y - 0.5) <= (x1 - x) * 0.75, colour)


def banner(stage):
    """The banner of stage 0..3."""
    c = Canvas(BANNER_W, BANNER_H, FACE)
    done = lambda s: GREEN if s <= stage else GREY
    _checkerboard(c, STAGE_X[0], done(0))
    _label(c, STAGE_X[1], "3", done(1))
    _label(c, STAGE_X[2], "9", done(2))
    _eye(c, STAGE_X[3], done(3), PUPIL_GREEN if stage >= 3 else PUPIL_GREY)
    for s in range(3):
        _arrow(c, STAGE_X[s] + 35, STAGE_X[s + 1] - 35, done(s + 1))
    return c


# ---- icons ----

def _icon(outline):
    """A field correction icon: the ideal square dashed, the distorted outline in blue."""
    c = Canvas(ICON_W, ICON_H, KEY)
    c.polyline([(6, 6), (26, 6), (26, 26), (6, 26), (6, 6)], GRAY, thick=1, dash=2)
    c.polyline(outline + outline[:1], BLUE, thick=2)
    c.rect(15, 14, 17, 18, RED)
    c.rect(14, 15, 18, 17, RED)
    return c


def _bowed(a, b, depth, steps=12):
    """Points from a to b along a parabola bowed by depth pixels toward the icon's centre."""
    (ax, ay), (bx, by) = a, b
    nx, ny = by - ay, ax - bx  # normal of the edge
    n = (nx * nx + ny * ny) ** 0.5
    mx, my = (ax + bx) / 2, (ay + by) / 2
    if (16 - mx) * nx + (16 - my) * ny < 0:
        nx, ny = -nx, -ny
    out = []
    for i in range(steps):
        t = i / steps
        k = depth * 4 * t * (1 - t) / n
        out.append((ax + (bx - ax) * t + nx * k, ay + (by - ay) * t + ny * k))
    return out


def icon_pincushion():
    corners = [(5, 5), (27, 5), (27, 27), (5, 27)]
    path = []
    for i in range(4):
        path += _bowed(corners[i], corners[(i + 1) % 4], 4)
    return _icon(path)


def icon_trapezoid():
    return _icon([(10, 6), (22, 6), (28, 26), (4, 26)])


def icon_parallelogram():
    return _icon([(10, 6), (29, 6), (22, 26), (3, 26)])


# ---- PNG ----

def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png_rgb(c):
    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in c.rows)
    return (b"\x89PNG\r\n\x1a\n"
            + _chunk(b"IHDR", struct.pack(">IIBBBBB", c.width, c.height, 8, 2, 0, 0, 0))
            + _chunk(b"IDAT", zlib.compress(raw, 9))
            + _chunk(b"IEND", b""))


def png_palette16(c, palette, transparent):
    raw = bytearray()
    for row in c.rows:
        raw.append(0)
        padded = row + [0] * (len(row) % 2)
        raw += bytes((padded[i] << 4) | padded[i + 1] for i in range(0, len(padded), 2))
    trns = bytes(0 if i == transparent else 255 for i in range(transparent + 1))
    return (b"\x89PNG\r\n\x1a\n"
            + _chunk(b"IHDR", struct.pack(">IIBBBBB", c.width, c.height, 4, 3, 0, 0, 0))
            + _chunk(b"PLTE", bytes(v for rgb in palette for v in rgb))
            + _chunk(b"tRNS", trns)
            + _chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + _chunk(b"IEND", b""))


def encode_all():
    """Every image of the module as {resource id: PNG bytes}."""
    images = {18029 + n: png_rgb(banner(n)) for n in range(4)}
    for rid, draw in ((103, icon_pincushion), (104, icon_trapezoid), (105, icon_parallelogram)):
        images[rid] = png_palette16(draw(), PALETTE16, KEY)
    return images


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description="Write the module's bitmaps and icons as PNG.")
    parser.add_argument("--out", default=os.path.join(here, "..", "resources", "images"))
    args = parser.parse_args(argv)
    os.makedirs(args.out, exist_ok=True)
    for rid, data in sorted(encode_all().items()):
        path = os.path.join(args.out, "%d.png" % rid)
        with open(path, "wb") as f:
            f.write(data)
        print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
