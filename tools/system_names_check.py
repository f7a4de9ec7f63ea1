#!/usr/bin/env python3
"""The public headers against the names <windows.h> turns into their A or W forms.

Usage: system_names_check.py CXX INCLUDE_ROOT

The system's headers define many function names as macros (SendMessage as SendMessageW, or
SendMessageA without UNICODE). A public header that declares or calls such a name must keep it
from the macro, by including framework/system_names_off.h (which must then list it) or with a
#pragma push_macro of its own; else a host's source that includes <windows.h> first renames the
declaration and reaches a symbol the libraries do not have. CXX is the MinGW-w64 compiler whose
system headers are asked; INCLUDE_ROOT holds orvcali/, the headers as installed. Prints one line
per name not kept, naming the header and the line; exit status 1 when there is one.
"""

import os
import re
import subprocess
import sys

SYSTEM_HEADERS = "#include <windows.h>\n#include <commctrl.h>\n#include <commdlg.h>\n"
PAIR = "orvcali/framework/system_names_off.h"
IDENTIFIER = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
PUSHED = re.compile(r'#\s*pragma\s+push_macro\s*\(\s*"([A-Za-z0-9_]+)"\s*\)')
COMMENT_OR_STRING = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"', re.S)


def renamed_names(cxx):
    """Names the system's headers define as their own A or W form (NAME to NAMEW, or through
    MinGW-w64's __MINGW_NAME_AW(NAME))."""
    dump = subprocess.run([cxx, "-E", "-dM", "-x", "c++", "-"], input=SYSTEM_HEADERS,
                          capture_output=True, text=True, check=True).stdout
    names = set()
    for line in dump.splitlines():
        parts = line.split(None, 2)
        if len(parts) == 3 and parts[0] == "#define":
            name, value = parts[1], parts[2].strip()
            if value in (name + "A", name + "W", f"__MINGW_NAME_AW({name})",
                         f"__MINGW_NAME_UAW({name})"):
                names.add(name)
    return names


def blank_out(text):
    """The text with comments and string literals blanked, lines kept where they were."""
    return COMMENT_OR_STRING.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)


def main(cxx, root):
    renamed = renamed_names(cxx)
    with open(os.path.join(root, PAIR), encoding="utf-8") as f:
        kept_by_pair = set(PUSHED.findall(f.read()))
    problems = []
    for folder, _, files in sorted(os.walk(os.path.join(root, "orvcali"))):
        for name in sorted(files):
            if not name.endswith(".h"):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            kept = set(PUSHED.findall(text))
            if "framework/system_names_off.h>" in text:
                kept |= kept_by_pair
            for number, line in enumerate(blank_out(text).splitlines(), 1):
                for word in sorted(set(IDENTIFIER.findall(line)) & renamed - kept):
                    problems.append(f"{os.path.relpath(path, root)}:{number}: {word} is the "
                                    f"system's macro for {word}A/{word}W beside <windows.h>; "
                                    f"list it in framework/system_names_off.h and include that pair")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__.split("\n\n")[1])
    sys.exit(main(sys.argv[1], sys.argv[2]))
