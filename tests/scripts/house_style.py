#!/usr/bin/env python3
"""Checks that every C++ file of the tree follows the house style of
.clang-format: runs clang-format --dry-run on each and names those it would
change. The style's output differs between clang-format's major versions, so
the one of the tree's platform (Debian 12: 14) is asked for.
Usage: house_style.py [source root]"""

import os
import re
import shutil
import subprocess
import sys

FOLDERS = ("app", "audio", "bench", "cloud", "core", "render", "resources", "settings_window", "tests", "ui")
ENDINGS = (".cpp", ".h")
MAJOR = "14"


def sources(root):
    for folder in FOLDERS:
        for directory, dirs, files in os.walk(os.path.join(root, folder)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(ENDINGS):
                    yield os.path.relpath(os.path.join(directory, name), root)


def formatter():
    for name in ("clang-format-" + MAJOR, "clang-format"):
        path = shutil.which(name)
        if path:
            version = subprocess.run([path, "--version"], capture_output=True, text=True).stdout
            if re.search(r"version %s\." % MAJOR, version):
                return path
    return None


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", ".."))
    tool = formatter()
    if not tool:
        print("no clang-format %s found (scripts/setup installs it)" % MAJOR)
        return 1
    files = list(sources(root))
    if not files:
        print("no C++ file found under %s" % root)
        return 1
    off = []
    for start in range(0, len(files), 50):
        batch = files[start:start + 50]
        run = subprocess.run([tool, "--dry-run", "--Werror", "--style=file"] + batch, cwd=root,
                             capture_output=True, text=True)
        if run.returncode != 0:
            off += sorted({m.group(1) for m in re.finditer(r"^(\S+?):\d+:\d+: error", run.stderr, re.M)} or batch)
    for name in off:
        print("%s: not in the house style (clang-format -i %s)" % (name, name))
    if off:
        print("%d of %d files differ from .clang-format" % (len(off), len(files)))
        return 1
    print("%d files in the house style" % len(files))
    return 0


if __name__ == "__main__":
    sys.exit(main())
