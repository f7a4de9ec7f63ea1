#!/usr/bin/env python3
"""Renders a Markdown document to a standalone HTML help page (UTF-8, no outside files).

usage: render_help.py DOC.md OUT.html [OUT.html ...]

The page's title is the document's first heading. Each output is written through a temporary
file and renamed into place, so a failed run leaves no half-written page.
"""
import html
import os
import sys
import tempfile

try:
    import markdown
except ImportError:
    sys.exit("render_help.py: the Python module 'markdown' is missing (Debian python3-markdown; "
             "run scripts/deps.sh)")

STYLE = """
body { font-family: sans-serif; max-width: 50em; margin: 2em auto; padding: 0 1em;
       line-height: 1.5; color: #222; }
code, pre { font-family: monospace; background: #f3f3f3; }
pre { padding: 0.6em; overflow-x: auto; }
table { border-collapse: collapse; }
th, td { border: 1px solid #bbb; padding: 0.2em 0.5em; text-align: left; vertical-align: top; }
h1, h2, h3 { line-height: 1.2; }
"""


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__.strip().splitlines()[2])
    source, outputs = argv[1], argv[2:]
    try:
        with open(source, encoding="utf-8") as f:
            text = f.read()
    except OSError as e:
        sys.exit(f"render_help.py: {source}: {e.strerror}")
    title = next((line.lstrip("#").strip() for line in text.splitlines()
                  if line.startswith("# ")), os.path.basename(source))
    body = markdown.markdown(text, extensions=["tables", "fenced_code", "sane_lists", "toc"])
    page = (f'<!DOCTYPE html>\n<html>\n<head>\n<meta charset="utf-8">\n'
            f"<title>{html.escape(title)}</title>\n<style>{STYLE}</style>\n</head>\n"
            f"<body>\n{body}\n</body>\n</html>\n")
    for out in outputs:
        folder = os.path.dirname(out) or "."
        os.makedirs(folder, exist_ok=True)
        fd, tmp = tempfile.mkstemp(dir=folder, prefix=".help-")
        try:
            with os.fdopen(fd, "w", encoding="utf-8") as f:
                f.write(page)
            os.chmod(tmp, 0o644)
            os.replace(tmp, out)
        except OSError as e:
            os.unlink(tmp)
            sys.exit(f"render_help.py: {out}: {e.strerror}")


if __name__ == "__main__":
    main(sys.argv)
