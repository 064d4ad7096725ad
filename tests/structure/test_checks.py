#!/usr/bin/env python3
"""The structure checks catch what they claim: each fault planted in a copy of the tree fails its
check, and the copy as it is passes.

usage: test_checks.py ROOT [QT_HEADERS]"""
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = Path(sys.argv[1]) if len(sys.argv) > 1 else HERE.parents[1]
QT_HEADERS = sys.argv[2:3]

# A fault, the file it goes into and the line that plants it.
INCLUDE_FAULTS = {
    "a widget header in a QtCore module": ("src/search/search.cpp", "#include <QPushButton>"),
    "a GUI header in a QtCore module": ("src/stops/stops.h", "#include <QColor>"),
    "a module-prefixed widget header": ("src/stops/stops.h", "#include <QtWidgets/QWidget>"),
    "another module's private header": ("src/app/handover.cpp", '#include "singleinstance_p.h"'),
    "a Qt private header": ("src/widgets/linklabel.cpp", "#include <QtGui/private/qguiapplication_p.h>"),
    "a wrong-way dependency": ("src/platform/workarea.cpp", '#include "tmainform.h"'),
    "a circle": ("src/stops/stops.h", '#include "search.h"'),
}


def run(check, *args):
    return subprocess.run([sys.executable, str(HERE / check), *args], capture_output=True, text=True)


class Planted(unittest.TestCase):
    def setUp(self):
        self.tmp = Path(tempfile.mkdtemp(prefix="zelta-structure-"))
        self.addCleanup(shutil.rmtree, self.tmp)
        shutil.copytree(ROOT / "src", self.tmp / "src")
        shutil.copytree(ROOT / "tests" / "support", self.tmp / "tests" / "support")
        shutil.copy(ROOT / "README.md", self.tmp / "README.md")

    def includes(self):
        return run("check_includes.py", str(self.tmp / "src"), *QT_HEADERS)

    def plant(self, path, line):
        target = self.tmp / path
        target.write_text(line + "\n" + target.read_text(encoding="utf-8"), encoding="utf-8")

    def test_the_tree_as_it_is_passes(self):
        self.assertEqual(self.includes().returncode, 0, self.includes().stdout)
        self.assertEqual(run("check_platform_code.py", str(self.tmp)).returncode, 0)

    def test_each_include_fault_fails(self):
        for fault, (path, line) in INCLUDE_FAULTS.items():
            with self.subTest(fault):
                original = (self.tmp / path).read_text(encoding="utf-8")
                self.plant(path, line)
                result = self.includes()
                (self.tmp / path).write_text(original, encoding="utf-8")
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(Path(path).stem, result.stdout)

    def test_a_platform_suffix_the_checks_do_not_know_fails(self):
        (self.tmp / "src/platform/traywatch_wayland.cpp").write_text('#include "traywatch.h"\n', encoding="utf-8")
        result = self.includes()
        self.assertEqual(result.returncode, 1)
        self.assertIn("_wayland", result.stdout)

    def test_a_platform_condition_outside_its_file_fails(self):
        self.plant("src/search/search.cpp", "#ifdef Q_OS_WIN\n#endif")
        result = run("check_platform_code.py", str(self.tmp))
        self.assertEqual(result.returncode, 1)
        self.assertIn("search.cpp", result.stdout)

    def test_readme_without_a_suffix_fails(self):
        readme = self.tmp / "README.md"
        readme.write_text(readme.read_text(encoding="utf-8").replace("`_atspi`", "atspi"), encoding="utf-8")
        result = run("check_platform_code.py", str(self.tmp))
        self.assertEqual(result.returncode, 1)
        self.assertIn("_atspi", result.stdout)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
