#!/usr/bin/env python3
"""Checks the module's resources: dialog templates, images and the id header.

- every resources/dialogs/<id>.dlg follows the template grammar (see README.md), names its own
  id, keeps every control inside the dialog (unless flagged overhang) and repeats no control id
  but -1;
- every image that a template shows, and every image in images/manifest.txt, is a well-formed
  PNG of the listed size and kind (banner bitmaps 24-bit RGB, icons at most 16 palette colours),
  and matches what tools/make_images.py draws today;
- resource_ids.h names every dialog, image and control id the templates use.

Usage: check_resources.py RESOURCES_DIR [--generator tools/make_images.py]
Exit status 0 when everything holds; each fault is printed as file:line: message.
"""

import argparse
import importlib.util
import os
import re
import struct
import sys
import zlib

KINDS = {"static", "edit", "button", "defbutton", "checkbox", "radio", "groupbox", "combo",
         "listview", "grid", "picture", "icon", "bitmap"}
FLAGS = {"hidden", "disabled", "readonly", "right", "center", "blackframe", "sunken", "notify",
         "multiline", "number", "auto", "tabstop", "overhang", "singlesel"}
VALUE_FLAGS = {"items": {"combo"}, "class": {"grid"}, "image": {"bitmap", "icon"}}
STYLES = {"modal", "caption", "sysmenu", "child", "border", "resizable", "sysmodal"}
INT = re.compile(r"-?\d+$")


class Fault(Exception):
    pass


# ---- template grammar ----

def tokenize(line):
    """Splits a directive into words; "..." strings (with \\" and \\\\) become ('str', text).

    A key="..." word becomes ('kv', key, text). A '#' outside quotes at the start of a word ends
    the line.
    """
    out, i, n = [], 0, len(line)
    while i < n:
        if line[i] in " \t":
            i += 1
            continue
        if line[i] == "#":
            break
        m = re.match(r'([a-z]+)="', line[i:])
        if line[i] == '"' or m:
            key = None
            if m:
                key = m.group(1)
                i += len(m.group(0))
            else:
                i += 1
            text = []
            while True:
                if i >= n:
                    raise Fault("unterminated string")
                c = line[i]
                if c == "\\":
                    if i + 1 >= n or line[i + 1] not in '"\\':
                        raise Fault("bad escape in string (only \\\" and \\\\)")
                    text.append(line[i + 1])
                    i += 2
                elif c == '"':
                    i += 1
                    break
                else:
                    text.append(c)
                    i += 1
            if i < n and line[i] not in " \t":
                raise Fault("text runs on after a closing quote")
            out.append(("kv", key, "".join(text)) if key else ("str", "".join(text)))
            continue
        j = i
        while j < n and line[j] not in " \t":
            if line[j] == '"':
                raise Fault("stray quote in %r" % line[i:j + 1])
            j += 1
        out.append(("word", line[i:j]))
        i = j
    return out


def _word(tok, what):
    if tok[0] != "word":
        raise Fault("expected %s, found a string" % what)
    return tok[1]


def _int(tok, what):
    w = _word(tok, what)
    if not INT.match(w):
        raise Fault("%s is not an integer: %r" % (what, w))
    return int(w)


def _str(tok, what):
    if tok[0] != "str":
        raise Fault("expected %s as a quoted string" % what)
    return tok[1]


def parse_dlg(text):
    """Parses one template; returns the dialog dict or raises Fault with 'line N: ...'."""
    dlg = None
    for no, raw in enumerate(text.split("\n"), 1):
        line = raw.rstrip("\r")
        try:
            toks = tokenize(line)
            if not toks:
                continue
            head = _word(toks[0], "a directive")
            args = toks[1:]
            if head == "DIALOG":
                if dlg is not None:
                    raise Fault("second DIALOG line")
                if len(args) != 4:
                    raise Fault("DIALOG takes id, caption, width, height")
                dlg = {"id": _int(args[0], "dialog id"), "caption": _str(args[1], "caption"),
                       "w": _int(args[2], "width"), "h": _int(args[3], "height"),
                       "font": None, "style": None, "controls": []}
                if dlg["id"] <= 0 or dlg["w"] <= 0 or dlg["h"] <= 0:
                    raise Fault("dialog id and size must be positive")
                continue
            if dlg is None:
                raise Fault("%s before DIALOG" % head)
            if head == "FONT":
                if dlg["font"] is not None or len(args) != 2:
                    raise Fault("one FONT line with points and a quoted face")
                dlg["font"] = (_int(args[0], "font size"), _str(args[1], "font face"))
                if dlg["font"][0] <= 0 or not dlg["font"][1]:
                    raise Fault("font needs a positive size and a face")
            elif head == "STYLE":
                if dlg["style"] is not None:
                    raise Fault("second STYLE line")
                words = [_word(t, "a style word") for t in args]
                bad = [w for w in words if w not in STYLES]
                if bad or len(set(words)) != len(words):
                    raise Fault("unknown or repeated style word(s): %s" % " ".join(bad or words))
                dlg["style"] = set(words)
            elif head == "CONTROL":
                dlg["controls"].append(_control(args, no))
            else:
                raise Fault("unknown directive %r" % head)
        except Fault as e:
            raise Fault("line %d: %s" % (no, e)) from None
    if dlg is None:
        raise Fault("no DIALOG line")
    if dlg["font"] is None or dlg["style"] is None:
        raise Fault("FONT and STYLE lines are required")
    if "child" in dlg["style"] and ({"caption", "modal"} & dlg["style"]):
        raise Fault("a child form has no caption or modal frame")
    return dlg


def _control(args, no):
    if len(args) < 7:
        raise Fault("CONTROL takes kind, id, text, x, y, w, h and flags")
    kind = _word(args[0], "a control kind")
    if kind not in KINDS:
        raise Fault("unknown control kind %r" % kind)
    c = {"line": no, "kind": kind, "id": _int(args[1], "control id"),
         "text": _str(args[2], "control text"), "flags": set(), "values": {}}
    c["rect"] = tuple(_int(t, "rectangle value") for t in args[3:7])
    if c["rect"][2] <= 0 or c["rect"][3] <= 0 or min(c["rect"][:2]) < 0:
        raise Fault("rectangle needs x, y >= 0 and positive width and height")
    if c["id"] < -1 or c["id"] == 0 or c["id"] > 65535:
        raise Fault("control id %d out of range (-1 or 1..65535)" % c["id"])
    for t in args[7:]:
        if t[0] == "kv":
            key, value = t[1], t[2]
        elif t[0] == "word" and "=" in t[1]:
            key, value = t[1].split("=", 1)
        elif t[0] == "word":
            if t[1] not in FLAGS or t[1] in c["flags"]:
                raise Fault("unknown or repeated flag %r" % t[1])
            c["flags"].add(t[1])
            continue
        else:
            raise Fault("unexpected string among the flags")
        if key not in VALUE_FLAGS or key in c["values"]:
            raise Fault("unknown or repeated flag %s=" % key)
        if kind not in VALUE_FLAGS[key]:
            raise Fault("%s= does not apply to a %s" % (key, kind))
        if key == "image":
            if not INT.match(value) or int(value) <= 0:
                raise Fault("image= takes a resource id")
            value = int(value)
        if key == "items":
            value = value.split("|")
            if any(not v for v in value):
                raise Fault("empty combo item")
        c["values"][key] = value
    if kind == "grid" and "class" not in c["values"]:
        raise Fault("a grid names its window class")
    if kind in ("bitmap", "icon") and "image" not in c["values"]:
        raise Fault("a %s names its image" % kind)
    if {"right", "center"} <= c["flags"]:
        raise Fault("right and center together")
    return c


def check_dialog(path, dlg):
    faults = []
    name = os.path.basename(path)
    if name != "%d.dlg" % dlg["id"]:
        faults.append("%s: file name does not match dialog id %d" % (name, dlg["id"]))
    seen = {}
    for c in dlg["controls"]:
        x, y, w, h = c["rect"]
        inside = x + w <= dlg["w"] and y + h <= dlg["h"]
        if not inside and "overhang" not in c["flags"]:
            faults.append("%s:%d: control %d (%d, %d, %d, %d) leaves the %d x %d dialog"
                          % (name, c["line"], c["id"], x, y, w, h, dlg["w"], dlg["h"]))
        if inside and "overhang" in c["flags"]:
            faults.append("%s:%d: control %d is flagged overhang but lies inside"
                          % (name, c["line"], c["id"]))
        if c["id"] != -1:
            if c["id"] in seen:
                faults.append("%s:%d: control id %d already used on line %d"
                              % (name, c["line"], c["id"], seen[c["id"]]))
            seen[c["id"]] = c["line"]
    return faults


# ---- PNG ----

def read_png(data):
    """Decodes a non-interlaced PNG; returns (width, height, colour type, depth, palette, rows)."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise Fault("not a PNG signature")
    pos, chunks = 8, []
    while pos < len(data):
        if pos + 12 > len(data):
            raise Fault("truncated chunk")
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 4:pos + 8 + length]
        if len(body) != length + 4 or pos + 12 + length > len(data):
            raise Fault("truncated chunk %r" % kind)
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(body) & 0xFFFFFFFF != crc:
            raise Fault("bad CRC in chunk %r" % kind)
        chunks.append((kind, body[4:]))
        pos += 12 + length
    if not chunks or chunks[0][0] != b"IHDR" or chunks[-1][0] != b"IEND":
        raise Fault("IHDR must come first and IEND last")
    w, h, depth, ctype, comp, filt, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
    if comp or filt or interlace:
        raise Fault("unsupported compression, filter or interlace method")
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}.get(ctype)
    if channels is None or w == 0 or h == 0:
        raise Fault("bad IHDR")
    palette = None
    for kind, body in chunks:
        if kind == b"PLTE":
            if len(body) % 3 or not body:
                raise Fault("bad PLTE")
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
    if ctype == 3 and palette is None:
        raise Fault("palette image without PLTE")
    try:
        raw = zlib.decompress(b"".join(b for k, b in chunks if k == b"IDAT"))
    except zlib.error as e:
        raise Fault("IDAT does not decompress: %s" % e) from None
    bpp = max(1, channels * depth // 8)
    stride = (w * channels * depth + 7) // 8
    if len(raw) != h * (stride + 1):
        raise Fault("image data holds %d bytes, %d x %d needs %d" % (len(raw), w, h, h * (stride + 1)))
    rows, prev = [], bytes(stride)
    for r in range(h):
        ftype, line = raw[r * (stride + 1)], bytearray(raw[r * (stride + 1) + 1:(r + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if ftype == 1:
                line[i] = (line[i] + a) & 255
            elif ftype == 2:
                line[i] = (line[i] + b) & 255
            elif ftype == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif ftype == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
            elif ftype != 0:
                raise Fault("bad filter type %d in row %d" % (ftype, r))
        rows.append(bytes(line))
        prev = line
    if ctype == 3:
        limit = len(palette)
        for r, line in enumerate(rows):
            for i in range(w):
                bit = i * depth
                v = (line[bit // 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1)
                if v >= limit:
                    raise Fault("pixel (%d, %d) uses palette entry %d of %d" % (i, r, v, limit))
    return w, h, ctype, depth, palette, rows


def check_image(path, kind, w, h):
    """Returns the decoded image, raising Fault when it is not what the manifest says."""
    with open(path, "rb") as f:
        img = read_png(f.read())
    if img[:2] != (w, h):
        raise Fault("%d x %d, expected %d x %d" % (img[0], img[1], w, h))
    if kind == "BITMAP" and img[2:4] != (2, 8):
        raise Fault("a bitmap must be 24-bit RGB (colour type 2, depth 8)")
    if kind == "ICON" and not (img[2] == 3 and img[3] <= 4 and len(img[4]) <= 16):
        raise Fault("an icon must use at most 16 palette colours")
    return img


def read_manifest(path):
    """images/manifest.txt: lines 'BITMAP|ICON <id> <width> <height>'."""
    images = {}
    with open(path, encoding="utf-8") as f:
        for no, line in enumerate(f, 1):
            words = line.split("#", 1)[0].split()
            if not words:
                continue
            if (len(words) != 4 or words[0] not in ("BITMAP", "ICON")
                    or not all(w.isdigit() for w in words[1:])):
                raise Fault("manifest.txt:%d: expected 'BITMAP|ICON id width height'" % no)
            rid = int(words[1])
            if rid in images:
                raise Fault("manifest.txt:%d: image %d listed twice" % (no, rid))
            images[rid] = (words[0], int(words[2]), int(words[3]))
    return images


# ---- id header ----

def read_ids(path):
    names = {}
    pat = re.compile(r"inline constexpr int (ID[DBIC]_[A-Z0-9_]+) = (\d+);")
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = pat.search(line)
            if m:
                if m.group(1) in names:
                    raise Fault("resource_ids.h: %s defined twice" % m.group(1))
                names[m.group(1)] = int(m.group(2))
    return names


def check_all(root, generator):
    faults = []
    dialogs = {}
    ddir = os.path.join(root, "dialogs")
    for name in sorted(os.listdir(ddir)):
        if not name.endswith(".dlg"):
            continue
        path = os.path.join(ddir, name)
        try:
            with open(path, encoding="utf-8") as f:
                dlg = parse_dlg(f.read())
        except (Fault, UnicodeDecodeError) as e:
            faults.append("%s: %s" % (name, e))
            continue
        faults += check_dialog(path, dlg)
        dialogs[dlg["id"]] = dlg
    if not dialogs:
        faults.append("no dialog templates in %s" % ddir)

    manifest = {}
    try:
        manifest = read_manifest(os.path.join(root, "images", "manifest.txt"))
    except (Fault, OSError) as e:
        faults.append(str(e))
    for dlg in dialogs.values():
        for c in dlg["controls"]:
            rid = c["values"].get("image")
            if rid is None:
                continue
            want = "BITMAP" if c["kind"] == "bitmap" else "ICON"
            if manifest.get(rid, (want,))[0] != want or rid not in manifest:
                faults.append("%d.dlg:%d: image %d is not a listed %s"
                              % (dlg["id"], c["line"], rid, want.lower()))
    decoded = {}
    for rid, (kind, w, h) in sorted(manifest.items()):
        path = os.path.join(root, "images", "%d.png" % rid)
        try:
            decoded[rid] = check_image(path, kind, w, h)
        except (Fault, OSError) as e:
            faults.append("images/%d.png: %s" % (rid, e))

    if generator:
        found = importlib.util.spec_from_file_location("make_images", generator)
        gen = importlib.util.module_from_spec(found)
        found.loader.exec_module(gen)
        drawn = gen.encode_all()
        if set(drawn) != set(manifest):
            faults.append("the generator draws %s, the manifest lists %s"
                          % (sorted(drawn), sorted(manifest)))
        for rid, data in drawn.items():
            if rid in decoded and read_png(data) != decoded[rid]:
                faults.append("images/%d.png differs from what %s draws; rerun it"
                              % (rid, os.path.basename(generator)))

    try:
        names = read_ids(os.path.join(root, "resource_ids.h"))
    except (Fault, OSError) as e:
        faults.append(str(e))
        names = {}
    values = {}
    for n, v in names.items():
        values.setdefault(n[:3], set()).add(v)
    for did in dialogs:
        if did not in values.get("IDD", ()):
            faults.append("resource_ids.h: no IDD_ name for dialog %d" % did)
    for rid, (kind, _, _) in manifest.items():
        prefix = "IDB" if kind == "BITMAP" else "IDI"
        if rid not in values.get(prefix, ()):
            faults.append("resource_ids.h: no %s_ name for image %d" % (prefix, rid))
    for dlg in dialogs.values():
        for c in dlg["controls"]:
            if c["id"] > 2 and c["id"] not in values.get("IDC", ()):
                faults.append("resource_ids.h: no IDC_ name for control %d of dialog %d"
                              % (c["id"], dlg["id"]))
    return faults


def self_test():
    """The grammar must reject these lines (each after a valid header) and accept the last."""
    head = 'DIALOG 7 "t" 100 50\nFONT 8 "MS Shell Dlg"\nSTYLE modal caption\n'
    bad = [
        'CONTROL button 5 "a" 1 2 3',                   # three rectangle values
        'CONTROL button 5 "a" 1 2 3 x',                 # not an integer
        'CONTROL knob 5 "a" 1 2 3 4',                   # unknown kind
        'CONTROL button 5 "a" 1 2 3 4 shiny',           # unknown flag
        'CONTROL button five "a" 1 2 3 4',              # id not numeric
        'CONTROL button 5 "a\\q" 1 2 3 4',              # bad escape
        'CONTROL button 5 "a 1 2 3 4',                  # unterminated string
        'CONTROL button 5 "a" 1 2 3 4 items="x|y"',     # items on a button
        'CONTROL combo 5 "" 1 2 3 4 items="x||y"',      # empty item
        'CONTROL icon -1 "" 1 2 3 4',                   # icon without image
        'CONTROL button 5 "a" 1 2 0 4',                 # zero width
        'BUTTON 5 "a" 1 2 3 4',                         # unknown directive
        'FONT 9 "Arial"',                               # second FONT
    ]
    failures = []
    for line in bad:
        try:
            parse_dlg(head + line + "\n")
            failures.append("accepted: " + line)
        except Fault:
            pass
    dlg = parse_dlg(head + '# c\n\nCONTROL combo 5 "say \\"hi\\" \\\\" 1 2 3 4 tabstop '
                    'items="3X3|5x5"\nCONTROL static -1 "x" 90 40 20 20 overhang\n'
                    'CONTROL static 6 "y" 90 40 11 10\nCONTROL static 6 "z" 1 1 1 1\n')
    c = dlg["controls"][0]
    if c["text"] != 'say "hi" \\' or c["values"]["items"] != ["3X3", "5x5"]:
        failures.append("escapes or items misread: %r" % (c,))
    faults = check_dialog("7.dlg", dlg)
    if len(faults) != 2 or "leaves" not in faults[0] or "already used" not in faults[1]:
        failures.append("placement and duplicate checks: %r" % faults)
    return failures


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("root", help="the resources folder")
    ap.add_argument("--generator", help="tools/make_images.py, to compare the images with")
    args = ap.parse_args(argv)
    faults = ["self-test: " + f for f in self_test()] + check_all(args.root, args.generator)
    for f in faults:
        print(f)
    print("%d fault(s)" % len(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
