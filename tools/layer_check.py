#!/usr/bin/env python3
"""The layer test: every #include "folder/file" of the tree against the layer table.

Usage: layer_check.py SOURCE_DIR

Reads the table under "## Layers" in SOURCE_DIR/docs/architecture.md: one row per folder, what its
code may include besides itself, what its tests may include on top, and why. Then reads every
#include "..." of the C and C++ files below SOURCE_DIR (build folders and hidden ones left out) and
prints one line per include the table does not allow, naming the file and the line. Exit status:
0 when every include is allowed, 1 when one is not or when the table itself is wrong (a folder
with code but no row, an entry that names no row, a cycle among the folders' own arrows).
"""

import os
import re
import sys

TABLE_DOC = "docs/architecture.md"
SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".h", ".hpp", ".inc", ".mm")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
ENTRY = re.compile(r"`([^`]+)`")


class Row:
    def __init__(self, folder, uses, test_uses, line):
        self.folder = folder        # "vision/sim"
        self.uses = uses            # entries: "platform", "engine/galvofit.h" or "*"
        self.test_uses = test_uses
        self.line = line            # in the table's document


def entries(cell):
    """The backquoted entries of a cell, without a folder's closing slash."""
    return [e.rstrip("/") for e in ENTRY.findall(cell)]


def read_table(root):
    """The rows of the layer table, and the problems of the table itself."""
    path = os.path.join(root, TABLE_DOC)
    rows, problems, in_section = {}, [], False
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if line.startswith("## "):
                in_section = line.strip() == "## Layers"
                continue
            if not in_section or not line.startswith("|"):
                continue
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            names = entries(cells[0])
            if len(cells) < 3 or len(names) != 1:
                continue  # the header and its rule
            rows[names[0]] = Row(names[0], entries(cells[1]), entries(cells[2]), number)
    if not rows:
        problems.append(f"{TABLE_DOC}: no layer table under '## Layers'")
    for row in rows.values():
        for entry in row.uses + row.test_uses:
            if entry != "*" and folder_of(entry + "/", rows) is None:
                problems.append(f"{TABLE_DOC}:{row.line}: {row.folder}/ may use {entry}, "
                                "which names no folder of the table")
    problems += cycles(rows)
    return rows, problems


def folder_of(path, rows):
    """The row whose folder holds path (the longest one that does), or None."""
    best = None
    for folder in rows:
        if path.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def cycles(rows):
    """A cycle among the folders' own arrows (tests left out), as one problem."""
    arrows = {}
    for row in rows.values():
        arrows[row.folder] = {folder_of(e + "/", rows) for e in row.uses if e != "*"} - {None}
    state = {}

    def visit(folder, trail):
        state[folder] = "open"
        for to in sorted(arrows.get(folder, ())):
            if state.get(to) == "open":
                loop = trail[trail.index(to):] + [to]
                return [f"{TABLE_DOC}: the table's arrows make a cycle: " + " -> ".join(loop)]
            if to not in state:
                found = visit(to, trail + [to])
                if found:
                    return found
        state[folder] = "done"
        return []

    for folder in sorted(arrows):
        if folder not in state:
            found = visit(folder, [folder])
            if found:
                return found
    return []


def is_test(path):
    """Tests and what only tests and benches use: *_test*, test_support*, sim_bench*, testing/."""
    parts = path.split("/")
    name = parts[-1]
    return ("_test" in name or name.startswith("test_support") or name.startswith("sim_bench")
            or "testing" in parts[:-1])


def allowed(row, included, test, rows):
    permitted = row.uses + (row.test_uses if test else [])
    if "*" in permitted:
        return True
    target = folder_of(included, rows)
    for entry in permitted:
        if entry == included or entry == target:
            return True
    return False


def source_files(root):
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and not d.startswith("build"))
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def check(root):
    rows, problems = read_table(root)
    if not rows:
        return problems
    unrowed = set()
    for path in source_files(root):
        folder = folder_of(path, rows)
        if folder is None:
            unrowed.add(os.path.dirname(path))
            continue
        test = is_test(path)
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                included = m.group(1)
                target = folder_of(included, rows)
                if target == folder:
                    continue
                if target is None:
                    problems.append(f'{path}:{number}: includes "{included}", which lies in no '
                                    f"folder of the layer table ({TABLE_DOC})")
                elif not allowed(rows[folder], included, test, rows):
                    who = f"{folder}/'s tests" if test else f"{folder}/"
                    problems.append(f'{path}:{number}: includes "{included}": {who} may not use '
                                    f"{target}/ (the layer table, {TABLE_DOC})")
    for folder in sorted(unrowed):
        problems.append(f"{folder}/: holds code but has no row in the layer table ({TABLE_DOC})")
    return problems


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    problems = check(argv[1])
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
