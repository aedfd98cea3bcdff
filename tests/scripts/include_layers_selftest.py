#!/usr/bin/env python3
"""Checks tests/scripts/include_layers.py on small trees of its own: an
include that runs up fails it in either form, system headers and includes
within the layers pass."""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "include_layers.py")

# A tree within its layers: ui/ on core/, headers of both forms, system headers.
BASE = {
    "core/settings.h": "#pragma once\n#include <string>\n",
    "core/settings.cpp": '#include "core/settings.h"\n#include "settings.h"\n#include <vector>\n',
    "ui/draw.h": "#pragma once\n#include <core/settings.h>\n#include <windows.h>\n#include <sys/types.h>\n",
    "ui/draw.cpp": '#include "ui/draw.h"\n#  include  <core/settings.h>\n',
    "tests/helper.h": "#pragma once\n",
}

# (the line added to core/settings.cpp, a text the fault names or None)
CASES = [
    ("#include <d2d1.h>", None),
    ("#include <ui/draw.h>", "<ui/draw.h> runs up from core/ to ui/"),
    ('#include "ui/draw.h"', '"ui/draw.h" runs up from core/ to ui/'),
    ("  #  include<ui/draw.h>  // drawing", "<ui/draw.h> runs up from core/ to ui/"),
    ("#include <ui/gone.h>", "<ui/gone.h> is no file of the tree"),
    ("#include <tests/helper.h>", "<tests/helper.h> lies outside the program's folders"),
]


class IncludeLayers(unittest.TestCase):
    def run_on(self, files):
        with tempfile.TemporaryDirectory(prefix="include-layers-") as root:
            for name, text in files.items():
                os.makedirs(os.path.join(root, os.path.dirname(name)), exist_ok=True)
                with open(os.path.join(root, name), "w", encoding="utf-8") as f:
                    f.write(text)
            return subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True, timeout=60)

    def test_each_include_is_judged_in_either_form(self):
        for line, fault in CASES:
            with self.subTest(line=line):
                files = dict(BASE)
                files["core/settings.cpp"] += line + "\n"
                run = self.run_on(files)
                if fault is None:
                    self.assertEqual(run.returncode, 0, run.stdout)
                    # The five project includes of the tree, not its system headers.
                    self.assertIn("5 includes, each within its layers", run.stdout)
                else:
                    self.assertEqual(run.returncode, 1, run.stdout)
                    self.assertIn("core/settings.cpp:4: " + fault, run.stdout)


if __name__ == "__main__":
    unittest.main(verbosity=2)
