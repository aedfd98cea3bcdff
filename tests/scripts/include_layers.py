#!/usr/bin/env python3
"""Checks that the program's folders stand in one-way layers: every include
of a project file, whether written #include "..." or #include <...>, names a
header of its own folder or of a folder below it. Exits non-zero, naming each
include that runs up, when one does. Usage: include_layers.py [source root]"""

import os
import re
import sys

# What each folder may include. core/ is the ground (resources/ holds only
# the string table's ids and the icon texts); app/ wires everything.
GROUND = {"core", "resources"}
LAYERS = {
    "resources": {"resources"},
    "core": GROUND,
    "ui": GROUND | {"ui"},
    "audio": GROUND | {"audio"},
    "render": GROUND | {"ui", "audio", "render"},
    "settings_window": GROUND | {"ui", "settings_window"},
    "cloud": GROUND | {"ui", "cloud"},
    "app": GROUND | {"ui", "audio", "render", "settings_window", "cloud", "app"},
}

SOURCE_ENDINGS = (".h", ".cpp", ".rc", ".rc.in")
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')


def top_folder(path):
    return path.split("/", 1)[0]


def resolve(root, source, name):
    """The included file as a path from the root, or None when it is not
    found: first from the root (the project's include directory), then beside
    the including file."""
    if os.path.isfile(os.path.join(root, name)):
        return os.path.normpath(name).replace(os.sep, "/")
    beside = os.path.normpath(os.path.join(os.path.dirname(source), name)).replace(os.sep, "/")
    if os.path.isfile(os.path.join(root, beside)):
        return beside
    return None


def names_project_folder(root, name):
    """Whether an angle-bracket include starts with a folder of the tree
    (<core/app_settings.h>), as no system header (<windows.h>, <vector>) does."""
    first = name.split("/", 1)[0]
    return "/" in name and os.path.isdir(os.path.join(root, first))


def sources(root):
    for folder in sorted(LAYERS):
        for directory, _, files in os.walk(os.path.join(root, folder)):
            for name in sorted(files):
                if name.endswith(SOURCE_ENDINGS):
                    path = os.path.join(directory, name)
                    yield os.path.relpath(path, root).replace(os.sep, "/")


def check(root):
    """Returns the faults found and the number of includes read."""
    faults = []
    count = 0
    for source in sources(root):
        allowed = LAYERS[top_folder(source)]
        with open(os.path.join(root, source), encoding="utf-8") as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                quoted, angled = match.groups()
                name = quoted or angled
                target = resolve(root, source, name)
                if angled and target is None and not names_project_folder(root, name):
                    continue  # a system or library header
                count += 1
                where = "%s:%d" % (source, number)
                shown = '"%s"' % name if quoted else "<%s>" % name
                if target is None:
                    faults.append("%s: %s is no file of the tree" % (where, shown))
                    continue
                folder = top_folder(target)
                if folder not in LAYERS:
                    faults.append("%s: %s lies outside the program's folders" % (where, shown))
                elif folder not in allowed:
                    faults.append("%s: %s runs up from %s/ to %s/" % (where, shown, top_folder(source), folder))
    return faults, count


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", ".."))
    faults, count = check(root)
    # A reader that finds nothing would pass any tree.
    if count == 0:
        faults.append("no include found under %s" % root)
    for fault in faults:
        print(fault)
    if faults:
        print("%d include fault(s); the layers: %s" % (len(faults), ", ".join(
            "%s on %s" % (folder, " ".join(sorted(LAYERS[folder] - {folder})) or "nothing")
            for folder in sorted(LAYERS))))
        return 1
    print("%d includes, each within its layers" % count)
    return 0


if __name__ == "__main__":
    sys.exit(main())
