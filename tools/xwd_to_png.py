#!/usr/bin/env python3
"""A PNG of an X screen dump (XWD, as Xvfb -fbdir keeps its screen), whole or a rectangle of it.

  xwd_to_png.py SCREEN.xwd OUT.png [X Y WIDTH HEIGHT]

For screenshots of real windows under Xvfb without further packages: 24- and 32-bit TrueColor
dumps only (what Xvfb writes for a 24-bit screen).
"""
import struct
import sys
import zlib


def read_xwd(path):
    data = open(path, "rb").read()
    fields = struct.unpack(">25I", data[:100])
    header_size, _, _, depth, width, height = fields[:6]
    bits_per_pixel, bytes_per_line = fields[11], fields[12]
    ncolors = fields[19]
    if bits_per_pixel != 32 or depth not in (24, 32):
        sys.exit("xwd_to_png: only 24/32-bit TrueColor dumps (depth %d, %d bits)" % (depth, bits_per_pixel))
    start = header_size + ncolors * 12
    return data[start:], width, height, bytes_per_line


def write_png(path, pixels, width, height, stride, x0, y0, w, h):
    rows = bytearray()
    for y in range(y0, y0 + h):
        rows.append(0)
        line = pixels[y * stride + x0 * 4:y * stride + (x0 + w) * 4]
        # B G R X in memory (little-endian pixels) to R G B.
        rgb = bytearray(w * 3)
        rgb[0::3] = line[2::4]
        rgb[1::3] = line[1::4]
        rgb[2::3] = line[0::4]
        rows += rgb

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b"")
    open(path + ".part", "wb").write(png)
    import os
    os.replace(path + ".part", path)


def main():
    if len(sys.argv) not in (3, 7):
        sys.exit(__doc__)
    pixels, width, height, stride = read_xwd(sys.argv[1])
    x0, y0, w, h = (0, 0, width, height) if len(sys.argv) == 3 else map(int, sys.argv[3:7])
    x0, y0 = max(0, x0), max(0, y0)
    w, h = min(w, width - x0), min(h, height - y0)
    write_png(sys.argv[2], pixels, width, height, stride, x0, y0, w, h)


if __name__ == "__main__":
    main()
