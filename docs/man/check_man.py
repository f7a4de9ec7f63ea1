#!/usr/bin/env python3
"""Checks a manual page: man renders it without a warning, and, given the program, that every
command the program's --help-all lists has a subsection (.SS) naming each of its options.

  check_man.py PAGE [PROGRAM]
"""
import os
import re
import subprocess
import sys


def fail(message):
    print(f"check_man: {os.path.basename(sys.argv[1])}: {message}", file=sys.stderr)
    sys.exit(1)


def render_warnings(page):
    env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8", MAN_KEEP_FORMATTING="")
    run = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", page], env=env,
                         capture_output=True, text=True)
    if run.returncode != 0:
        fail(f"man failed: {run.stderr.strip()}")
    return run.stderr.strip()


def help_commands(program):
    """{command: set of long options} for each command of --help-all that has no subcommands."""
    text = subprocess.run([program, "--help-all"], capture_output=True, text=True,
                          check=True).stdout
    commands = {}
    sections = re.split(r"^orvcali ([a-z ]+):$", text, flags=re.M)
    for name, body in zip(sections[1::2], sections[2::2]):
        if "Subcommands:" in body:
            continue
        options = set(re.findall(r"(?<![\w-])--[a-z][a-z0-9-]*", body))
        commands[name] = options - {"--help", "--help-all"}
    return commands


def subsections(page):
    """{first words of the .SS title: its text} with roff's \\- read as -."""
    text = open(page, encoding="utf-8").read().replace("\\-", "-")
    parts = re.split(r"^\.S[SH] (.*)$", text, flags=re.M)
    found = {}
    for title, body in zip(parts[1::2], parts[2::2]):
        title = re.sub(r"\\f[BIRP]", "", title).strip('"')
        found[re.sub(r"\s+[A-Z.\[].*$", "", title)] = body
    return found


def main():
    page = sys.argv[1]
    warnings = render_warnings(page)
    if warnings:
        fail(f"man warns:\n{warnings}")
    if len(sys.argv) > 2:
        found = subsections(page)
        for command, options in help_commands(sys.argv[2]).items():
            if command not in found:
                fail(f'no subsection .SS "{command}"')
            missing = sorted(o for o in options if o not in found[command])
            if missing:
                fail(f"the subsection {command} lacks {', '.join(missing)}")


if __name__ == "__main__":
    main()
