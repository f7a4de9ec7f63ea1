#!/usr/bin/env python3
"""Writes a language table (UTF-8, CR LF lines) as UTF-16 LE with its byte-order mark, the form
Windows reads the same on every code page: the Windows build's lang/ folder and package.
    lang_utf16.py IN.lng OUT.lng"""
import sys

with open(sys.argv[1], encoding="utf-8", newline="") as f:
    text = f.read()
with open(sys.argv[2], "wb") as f:
    f.write(b"\xff\xfe" + text.encode("utf-16-le"))
