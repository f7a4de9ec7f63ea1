#!/usr/bin/env python3
"""Writes a language table (lang/*.lng: UTF-8, section [lang], key=text lines) as a C++ array of
{key, text} pairs sorted by key, for a library that words faults without reading the table at
run time (platform/fault.cpp, EnglishTableText).
    lang_table.py IN.lng OUT.inc"""
import sys

BLANKS = " \t\r\n\v\f"


def entries(path):
    with open(path, encoding="utf-8", newline="") as f:
        lines = f.read().replace("\r\n", "\n").split("\n")
    section, table = None, {}
    for number, line in enumerate(lines, 1):
        if line.startswith("["):
            section = line.strip()[1:-1]
            continue
        if section != "lang" or "=" not in line:
            continue
        key, text = line.split("=", 1)
        # As the keyed text store reads a line: blanks around the key and the text are dropped.
        key, text = key.strip(BLANKS), text.strip(BLANKS)
        if "=" in text:
            sys.exit(f"{path}:{number}: a text cannot hold '=' (pass it as an argument)")
        if key in table:
            sys.exit(f"{path}:{number}: {key} comes a second time")
        table[key] = text
    return table


def literal(text):
    """A C++ string literal of text's UTF-8 bytes: ASCII as it is, other bytes in octal."""
    out = []
    for byte in text.encode("utf-8"):
        c = chr(byte)
        if c in '"\\':
            out.append("\\" + c)
        elif 0x20 <= byte < 0x7F:
            out.append(c)
        else:
            out.append("\\%03o" % byte)
    return '"' + "".join(out) + '"'


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    table = entries(argv[1])
    with open(argv[2], "w", encoding="ascii", newline="\n") as f:
        f.write(f"// Made from {argv[1].replace(chr(92), '/').split('/')[-1]} by "
                "tools/lang_table.py; do not edit.\n")
        for key in sorted(table):
            f.write(f"{{{literal(key)}, {literal(table[key])}}},\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
