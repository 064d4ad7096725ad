#!/usr/bin/python3
"""The notices of the Windows downloads (tools/windows/notices.py): which components a folder
gets a notice for, from the Qt features and the files it holds, and what its check catches.

A small Qt source tree and prefix of the test's own show each rule; with a Qt source tree as
build-qt.sh unpacks it (ZELTA_QT_SOURCE), and the Qt built from it (ZELTA_QT_PREFIX), its every
attribution record must be decided on and every notice written from it."""

import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "windows"))
sys.dont_write_bytecode = True

import notices  # noqa: E402

REAL_SOURCE = None
QT_FILES = ["Qt6Core.dll", "Qt6Gui.dll", "Qt6Widgets.dll", "platforms/qwindows.dll",
            "styles/qwindowsvistastyle.dll", "imageformats/qjpeg.dll"]
RUNTIME = "libstdc++-6.dll"


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def runtime_origin():
    out = subprocess.run(["x86_64-w64-mingw32-g++-posix", "-print-file-name=" + RUNTIME], capture_output=True,
                         text=True)
    path = out.stdout.strip()
    return path if out.returncode == 0 and os.path.isabs(path) else None


class Notices(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="zelta-notices-")
        self.source = os.path.join(self.root, "qt6-base-6.4.2+dfsg")
        write(os.path.join(self.source, "LICENSES", "LGPL-3.0-only.txt"), "GNU LESSER GENERAL PUBLIC LICENSE\n")
        write(os.path.join(self.source, "LICENSES", "GPL-3.0-only.txt"), "GNU GENERAL PUBLIC LICENSE\n")
        write(os.path.join(self.source, "debian", "copyright"), "Upstream-Name: qtbase-everywhere-src\n")
        write(os.path.join(self.source, "debian", "changelog"), "qt6-base (6.4.2+dfsg-10) unstable; urgency=medium\n")
        self.record("zlib", {"Id": "zlib", "Name": "zlib", "Version": "1.2.13", "LicenseId": "Zlib",
                             "LicenseFile": "LICENSE", "Copyright": "(C) 1995-2022 Jean-loup Gailly"})
        # A file of two records, the second with licence files of its own.
        self.record("libjpeg", [{"Id": "libjpeg", "Name": "LibJPEG-turbo", "Version": "2.1.4",
                                 "LicenseId": "IJG", "LicenseFiles": ["LICENSE", "ijg-license.txt"]},
                                {"Id": "pixman", "Name": "Pixman", "LicenseFile": "LICENSE"}])
        self.prefix = os.path.join(self.root, "qt-6.4.2-mingw64-0123456789ab")
        self.features({"jpeg": True})
        self.folder = os.path.join(self.root, "folder")
        self.shipped(["zelta-voronezh.exe"] + QT_FILES)

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def record(self, folder, data):
        where = os.path.join(self.source, "src", "3rdparty", folder)
        write(os.path.join(where, "qt_attribution.json"), json.dumps(data))
        for r in data if isinstance(data, list) else [data]:
            for f in r.get("LicenseFiles") or [r["LicenseFile"]]:
                write(os.path.join(where, f), "%s licence text, %s\n" % (r["Name"], f))

    def features(self, on, leave_out=()):
        """The config headers of a Qt with the features on, every other one the rules read off."""
        every = {n: False for rule in notices.all_rules() if isinstance(rule, tuple) for n in rule[1].names()}
        every.update(on)
        lines = ["#define QT_FEATURE_%s %s" % (k, "1" if v else "-1") for k, v in sorted(every.items())
                 if k not in leave_out]
        write(os.path.join(self.prefix, "include", "QtCore", "6.4.2", "QtCore", "private", "qtcore-config_p.h"),
              "\n".join(lines) + "\n")

    def shipped(self, files):
        shutil.rmtree(self.folder, ignore_errors=True)
        for rel in files:
            write(os.path.join(self.folder, rel), "binary")

    def write_notices(self, origins=None):
        return notices.write(self.folder, origins or {}, self.prefix, self.source, "qt-source.tar.xz")

    def test_notices_follow_the_features_and_the_files(self):
        cases = [
            ("bundled zlib and libjpeg", {}, [], ["qt-libjpeg.txt", "qt-zlib.txt", "qt.txt"]),
            ("the system's zlib", {"system_zlib": True}, [], ["qt-libjpeg.txt", "qt.txt"]),
            ("no JPEG plugin shipped", {}, ["imageformats/qjpeg.dll"], ["qt-zlib.txt", "qt.txt"]),
        ]
        for what, features, left_out, expected in cases:
            with self.subTest(what):
                self.features(dict({"jpeg": True}, **features))
                self.shipped(["zelta-voronezh.exe"] + [f for f in QT_FILES if f not in left_out])
                self.assertEqual(self.write_notices(), expected)
                self.assertEqual(notices.check(self.folder), [])
        index = notices.read_index(self.folder)
        self.assertEqual(index["Qt6Core.dll"], ["qt-zlib.txt", "qt.txt"])
        self.assertEqual(index["Qt6Widgets.dll"], ["qt.txt"])
        self.assertNotIn("zelta-voronezh.exe", index)
        with open(os.path.join(self.folder, "licenses", "qt-zlib.txt"), encoding="utf-8") as f:
            zlib = f.read()
        for wanted in ("zlib 1.2.13\n", "Версия: 1.2.13", "Лицензия: Zlib", "src/3rdparty/zlib",
                       "Файлы программы: Qt6Core.dll", "(C) 1995-2022 Jean-loup Gailly", "zlib licence text, LICENSE"):
            self.assertIn(wanted, zlib)
        with open(os.path.join(self.folder, "licenses", "qt.txt"), encoding="utf-8") as f:
            qt = f.read()
        for wanted in ("Версия: 6.4.2+dfsg-10", "Лицензия: LGPL-3.0-only", "qt-source.tar.xz",
                       "GNU LESSER GENERAL PUBLIC LICENSE", "GNU GENERAL PUBLIC LICENSE", "Upstream-Name: qtbase"):
            self.assertIn(wanted, qt)

    def test_what_no_rule_knows_stops_the_build(self):
        with self.subTest("an attribution record of a new Qt"):
            self.record("newlib", {"Id": "newlib", "Name": "New", "LicenseFile": "LICENSE"})
            with self.assertRaisesRegex(notices.Problem, "newlib"):
                self.write_notices()
            shutil.rmtree(os.path.join(self.source, "src", "3rdparty", "newlib"))
        with self.subTest("a feature a rule reads, missing from this Qt's headers"):
            self.features({"jpeg": True}, leave_out=["system_zlib"])
            with self.assertRaisesRegex(notices.Problem, "system_zlib"):
                self.write_notices()
            self.features({"jpeg": True})
        with self.subTest("a DLL from nowhere"):
            self.shipped(["zelta-voronezh.exe", "Qt6Core.dll", "zlib1.dll"])
            with self.assertRaisesRegex(notices.Problem, "zlib1.dll"):
                self.write_notices()
        with self.subTest("a DLL in no Debian package"):
            stray = os.path.join(self.root, "stray.dll")
            write(stray, "binary")
            with self.assertRaisesRegex(notices.Problem, "in no Debian package"):
                self.write_notices({"zlib1.dll": stray})

    @unittest.skipUnless(runtime_origin(), "no MinGW-w64 compiler")
    def test_a_debian_file_gets_its_package_notice(self):
        self.shipped(["zelta-voronezh.exe", RUNTIME])
        self.assertEqual(self.write_notices({RUNTIME: runtime_origin()}), ["gcc-mingw-w64.txt"])
        with open(os.path.join(self.folder, "licenses", "gcc-mingw-w64.txt"), encoding="utf-8") as f:
            text = f.read()
        self.assertIn("apt-get source gcc-mingw-w64=", text)
        self.assertIn("GCC RUNTIME LIBRARY EXCEPTION", text.upper())
        self.assertEqual(notices.check(self.folder), [])

    def test_the_check_catches(self):
        def remove(rel):
            os.remove(os.path.join(self.folder, rel))

        def edit(rel, old, new):
            path = os.path.join(self.folder, rel)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            self.assertIn(old, text)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text.replace(old, new))
        faults = [
            ("a notice removed", lambda: remove("licenses/qt-zlib.txt"), "qt-zlib.txt is missing"),
            ("a file left out of the index", lambda: edit("licenses/index.txt", "Qt6Gui.dll: qt.txt\n", ""),
             "Qt6Gui.dll: shipped with no notice"),
            ("a DLL added", lambda: write(os.path.join(self.folder, "zlib1.dll"), "binary"),
             "zlib1.dll: shipped with no notice"),
            ("a file gone, its library's notice left", lambda: remove("imageformats/qjpeg.dll"),
             "qt-libjpeg.txt: a notice for nothing the folder ships"),
            ("a notice that does not name its file",
             lambda: edit("licenses/qt-zlib.txt", "Файлы программы: Qt6Core.dll", "Файлы программы: Qt6Gui.dll"),
             "qt-zlib.txt: does not name Qt6Core.dll"),
            ("a notice without its licence", lambda: edit("licenses/qt-zlib.txt", "zlib licence text, LICENSE", "")
             or edit("licenses/qt-zlib.txt", "(C) 1995-2022 Jean-loup Gailly", ""), "qt-zlib.txt: carries no licence"),
            ("no index", lambda: remove("licenses/index.txt"), "index.txt: missing"),
        ]
        for what, spoil, named in faults:
            with self.subTest(what):
                self.shipped(["zelta-voronezh.exe"] + QT_FILES)
                self.write_notices()
                self.assertEqual(notices.check(self.folder), [])
                spoil()
                found = notices.check(self.folder)
                self.assertTrue(any(named in p for p in found), "%s not in %s" % (named, found))

    @unittest.skipUnless(os.environ.get("ZELTA_QT_SOURCE"), "no Qt source tree given (ZELTA_QT_SOURCE)")
    def test_the_real_source_tree(self):
        """Every record of the tree decided on; with Qt configured as build-qt.sh configures it (the
        bundled copies, no PDF, Vulkan or Markdown reader), the notices of the libraries it bundles."""
        source = os.environ["ZELTA_QT_SOURCE"]
        # The Qt build-qt.sh built from it, when given (ZELTA_QT_PREFIX); else one configured alike.
        self.prefix = os.environ.get("ZELTA_QT_PREFIX") or self.prefix
        self.features({"regularexpression": True, "doubleconversion": True, "easingcurve": True,
                       "cborstreamreader": True, "freetype": True, "harfbuzz": True, "png": True, "jpeg": True}) \
            if not os.environ.get("ZELTA_QT_PREFIX") else None
        written = notices.write(self.folder, {}, self.prefix, source, "qt-source.tar.xz")
        for wanted in ("qt-zlib.txt", "qt-pcre2.txt", "qt-harfbuzz-ng.txt", "qt-freetype.txt", "qt-libpng.txt",
                       "qt-libjpeg.txt", "qt-unicode-character-database.txt", "qt.txt"):
            self.assertIn(wanted, written)
        for unwanted in ("qt-md4c.txt", "qt-pixman.txt", "qt-forkfd.txt", "qt-vulkanmemoryallocator.txt",
                         "qt-icc-srgb-color-profile.txt", "qt-xcb-xinput.txt"):
            self.assertNotIn(unwanted, written)
        self.assertEqual(notices.check(self.folder), [])
        records = {r["Id"] for r in notices.attribution_records(source)}
        self.assertEqual(sorted(r for r in records if notices.rule_of(r) is None), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
