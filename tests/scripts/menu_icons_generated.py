#!/usr/bin/env python3
"""Checks that resources/icons/menu_icons.h is exactly what
resources/icons/make_icons.py writes, so that the header the house style
checks is the generator's own output and a regenerated one needs no edit.
Usage: menu_icons_generated.py [source root]"""

import os
import subprocess
import sys


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", ".."))
    icons = os.path.join(root, "resources", "icons")
    run = subprocess.run([sys.executable, os.path.join(icons, "make_icons.py")], capture_output=True, timeout=60)
    if run.returncode != 0:
        print("make_icons.py failed:\n" + run.stderr.decode("utf-8", "replace"))
        return 1
    with open(os.path.join(icons, "menu_icons.h"), "rb") as f:
        kept = f.read()
    if run.stdout != kept:
        print("resources/icons/menu_icons.h differs from what make_icons.py writes"
              " (python3 resources/icons/make_icons.py > resources/icons/menu_icons.h)")
        return 1
    print("menu_icons.h is make_icons.py's output (%d bytes)" % len(kept))
    return 0


if __name__ == "__main__":
    sys.exit(main())
