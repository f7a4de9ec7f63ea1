#!/usr/bin/env python3
"""Renders a Markdown document to a standalone HTML help page (UTF-8, no outside files).

usage: render_help.py [--chapter N] [--images DIR] [--screens DIR] DOC.md OUT.html [OUT.html ...]

The page's title is the document's first heading; with --chapter N the page holds only the
chapter whose heading begins "## N." (with the document's title above it), for a dialog whose
help is that chapter. Pictures written as ![text](images/NAME.png) (or
../resources/images/NAME.png, as the guide names them) are taken from DIR (the
dialogs' images) and embedded, so the page needs no file beside it; so are pictures written as
![text](screens/NAME.png), from the --screens DIR (the programs' screenshots). Each output is written
through a temporary file and renamed into place, so a failed run leaves no half-written page.
"""
import base64
import html
import os
import re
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
img { max-width: 100%; }  /* the screenshots are wider than the text */
"""


def chapter_of(text, number, source):
    """The document's title line and the chapter "## number." up to the next chapter."""
    lines = text.splitlines(keepends=True)
    start = next((i for i, line in enumerate(lines) if line.startswith(f"## {number}.")), None)
    if start is None:
        sys.exit(f"render_help.py: {source}: no chapter '## {number}.'")
    end = next((i for i in range(start + 1, len(lines)) if lines[i].startswith("## ")),
               len(lines))
    title = next((line for line in lines if line.startswith("# ")), "")
    return title + "\n" + "".join(lines[start:end])


IMAGES = r"(?:\.\./resources/)?images/"
SCREENS = r"screens/"


def embed_images(text, folder, source, where=IMAGES):
    """Replaces each reference to a picture NAME.png under WHERE (a pattern of the reference's
    folder) by the picture's bytes from FOLDER as a data URI."""
    def embed(match):
        path = os.path.join(folder, match.group(2))
        try:
            with open(path, "rb") as f:
                data = base64.b64encode(f.read()).decode("ascii")
        except OSError as e:
            sys.exit(f"render_help.py: {source}: picture {match.group(2)}: {e.strerror}")
        return f"![{match.group(1)}](data:image/png;base64,{data})"
    return re.sub(r"!\[([^\]]*)\]\(" + where + r"([A-Za-z0-9_.-]+\.png)\)", embed, text)


def main(argv):
    args = argv[1:]
    chapter, images, screens = None, None, None
    while args and args[0] in ("--chapter", "--images", "--screens") and len(args) > 1:
        if args[0] == "--chapter":
            chapter = args[1]
        elif args[0] == "--images":
            images = args[1]
        else:
            screens = args[1]
        args = args[2:]
    if len(args) < 2:
        sys.exit(__doc__.strip().splitlines()[2])
    source, outputs = args[0], args[1:]
    try:
        with open(source, encoding="utf-8") as f:
            text = f.read()
    except OSError as e:
        sys.exit(f"render_help.py: {source}: {e.strerror}")
    if chapter is not None:
        text = chapter_of(text, chapter, source)
    if images is not None:
        text = embed_images(text, images, source)
    if screens is not None:
        text = embed_images(text, screens, source, SCREENS)
    title = next((line.lstrip("#").strip() for line in text.splitlines()
                  if line.startswith("# ")), os.path.basename(source))
    if chapter is not None:
        heading = next(line.lstrip("#").strip() for line in text.splitlines()
                       if line.startswith("## "))
        title = f"{title} — {heading}"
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
