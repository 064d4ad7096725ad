#!/usr/bin/python3
"""The licences/ folder of the Windows downloads: one notice a component of other people's code
the folder carries (its name, version, where its source came from, its licence text), and
index.txt, which names for each shipped file the notices of what it was built from.

Everything is read from what the build used: Qt's licence texts (LICENSES/) and Debian's record
(debian/copyright) from the Qt source tree build-qt.sh built, the records Qt keeps of the
libraries it bundles (qt_attribution.json) together with the features that Qt was configured
with, and for files taken from Debian's packages (the MinGW-w64 runtime, Qt's translations) the
package's own copyright file. A shipped file no rule knows stops the build, as does a bundled
library record no rule decides on: a new DLL or a new Qt cannot ship without its notice.

check(folder) is what the downloads are held to: every file but the program's own has a line in
the index, every notice the index names is there and names that file, and no notice is there
that no shipped file needs."""

import glob
import json
import os
import re
import subprocess

FOLDER = "licenses"
INDEX = "index.txt"
INDEX_TITLE = "Состав: файлы программы и компоненты, из которых они собраны"
# The program's own files: no notice of others' code.
OWN = {"zelta-voronezh.exe", "uninstall.exe"}
QT_NOTICE = "qt.txt"

# The Qt modules and plugins the folder ships, by file, with the Qt module whose bundled
# libraries went into them.
QT_FILES = {
    "Qt6Core.dll": "core",
    "Qt6Gui.dll": "gui",
    "Qt6Widgets.dll": "widgets",
    "platforms/qwindows.dll": "windows",
    "styles/qwindowsvistastyle.dll": "style",
    "imageformats/qjpeg.dll": "jpeg",
}


class Condition:
    """When a record is built in: every feature of on set, none of off. The names are those of
    the features in the config headers of the Qt that was built; one it does not have stops the
    build, so a misspelt name cannot drop a notice."""

    def __init__(self, on=(), off=()):
        self.on, self.off = tuple(on), tuple(off)

    def names(self):
        return self.on + self.off

    def holds(self, features):
        return all(features[n] for n in self.on) and not any(features[n] for n in self.off)


ALWAYS = Condition()


def on(*names):
    return Condition(on=names)


def bundled(system, *needs):
    """A bundled library: what needs it on, and the system's copy not used instead."""
    return Condition(on=needs, off=[system])


# Each record of qtbase's qt_attribution.json files: the Qt modules it is built into and when,
# or why it is in none of the shipped files. A record missing here stops the build.
RULES = {
    # Qt Core
    "doubleconversion": (["core"], bundled("system_doubleconversion", "doubleconversion")),
    "easing": (["core"], on("easingcurve")),
    "pcre2": (["core"], bundled("system_pcre2", "regularexpression")),
    "pcre2-sljit": (["core"], bundled("system_pcre2", "regularexpression")),
    "zlib": (["core"], bundled("system_zlib")),
    "tinycbor": (["core"], on("cborstreamreader")),
    "blake2": (["core"], ALWAYS),
    "md4": (["core"], ALWAYS),
    "md5": (["core"], ALWAYS),
    "rfc6234": (["core"], ALWAYS),
    "sha1": (["core"], ALWAYS),
    "sha3_endian": (["core"], ALWAYS),
    "sha3_keccak": (["core"], ALWAYS),
    "siphash": (["core"], ALWAYS),
    "unicode-character-database": (["core"], ALWAYS),
    "unicode-cldr": (["core"], ALWAYS),
    # Qt GUI
    "freetype": (["gui"], bundled("system_freetype", "freetype")),
    "freetype-zlib": (["gui"], bundled("system_freetype", "freetype")),
    "freetype-bdf": (["gui"], bundled("system_freetype", "freetype")),
    "freetype-pcf": (["gui"], bundled("system_freetype", "freetype")),
    "harfbuzz-ng": (["gui"], bundled("system_harfbuzz", "harfbuzz")),
    "libpng": (["gui"], bundled("system_png", "png")),
    "md4c": (["gui"], bundled("system_textmarkdownreader", "textmarkdownreader")),
    "grayraster": (["gui"], ALWAYS),
    "smooth-scaling-algorithm": (["gui"], ALWAYS),
    "xserverhelper": (["gui"], ALWAYS),
    "webgradients": (["gui"], ALWAYS),
    "icc-sRGB-color-profile": (["gui"], on("pdf")),
    "aglfn": (["gui"], on("pdf")),
    # The JPEG plugin
    "libjpeg": (["jpeg"], bundled("system_jpeg", "jpeg")),
    # In none of the shipped files.
    "extra-cmake-modules": "build scripts",
    "kwin": "build scripts",
    "android-native-style": "Android only",
    "android-gradle-wrapper": "Android only",
    "forkfd": "Unix only",
    "pixman": "ARM only",
    "libpsl": "Qt Network, not built",
    "psl": "Qt Network, not built",
    "vera_font": "WebAssembly only",
    "dejayvu": "WebAssembly only",
    "xcb-xinput": "X11 only",
    "qeventdispatcher_cf": "macOS only",
    "cocoa-platform-plugin": "macOS only",
    "libdbus-1-headers": "Qt D-Bus, not built",
    "opengl-headers": "OpenGL headers, no OpenGL built",
    "opengl-es2-headers": "OpenGL headers, no OpenGL built",
    "valgrind": "Qt Test, not shipped",
    "cycle": "Qt Test, not shipped",
    "linuxperf": "Qt Test, not shipped",
    "catch2": "Qt's own tests",
}


class Problem(Exception):
    pass


def qt_features(prefix):
    """The features the Qt in prefix was configured with: name -> on, from its config headers."""
    features = {}
    # The module's own (qtgui-config_p.h …) and the global ones (qconfig.h, qconfig_p.h), not the
    # bootstrap tools' header.
    for path in glob.glob(os.path.join(prefix, "include", "Qt*", "**", "q*config*.h"), recursive=True):
        if not re.match(r"^(qconfig|qt\w+-config)(_p)?\.h$", os.path.basename(path)):
            continue
        with open(path, encoding="utf-8") as f:
            for name, value in re.findall(r"^#define QT_FEATURE_(\w+) (-?1)\s*$", f.read(), re.M):
                features[name] = value == "1"
    if not features:
        raise Problem("%s: no Qt config headers" % prefix)
    return features


def attribution_records(source):
    """Every record of the source tree's qt_attribution.json files, with the folder it sits in."""
    records = []
    for path in sorted(glob.glob(os.path.join(source, "**", "qt_attribution.json"), recursive=True)):
        with open(path, encoding="utf-8") as f:
            data = json.loads(f.read(), strict=False)
        for record in data if isinstance(data, list) else [data]:
            records.append(dict(record, _dir=os.path.dirname(path)))
    return records


def read_text(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read().rstrip() + "\n"


def dpkg_owner(path):
    """The Debian package a file came from, with its version and source package."""
    real = os.path.realpath(path)
    out = subprocess.run(["dpkg-query", "-S", real], capture_output=True, text=True)
    if out.returncode != 0:
        raise Problem("%s: in no Debian package (%s)" % (path, out.stderr.strip()))
    package = out.stdout.split(":", 1)[0].strip()
    fields = subprocess.run(["dpkg-query", "-W", "-f=${Version}\t${source:Package}\t${source:Version}", package],
                            capture_output=True, text=True, check=True).stdout.split("\t")
    return package, fields[0], fields[1], fields[2]


def notice_text(title, fields, files, body):
    head = [title, ""]
    head += ["%s: %s" % kv for kv in fields]
    head.append("Файлы программы: %s" % ", ".join(files))
    return "\n".join(head) + "\n\n" + "=" * 78 + "\n\n" + body


# The Vulkan headers and allocator Qt bundles, whatever their records are called: in Gui, with
# Vulkan only.
VULKAN = (["gui"], on("vulkan"))


def all_rules():
    """Every rule, the Vulkan one among them."""
    return list(RULES.values()) + [VULKAN]


def rule_of(record_id):
    """The rule deciding on one of Qt's attribution records, or None."""
    if record_id and record_id.lower().startswith("vulkan"):
        return VULKAN
    return RULES.get(record_id)


def safe_name(text):
    return re.sub(r"[^a-z0-9.+-]+", "-", text.lower()).strip("-")


def plan(files, origins, qt_prefix, qt_source, source_download):
    """What goes in the folder: {notice file: text} and {shipped file: [notice files]}."""
    features = qt_features(qt_prefix)
    records = attribution_records(qt_source)
    unknown = sorted({r.get("Id") for r in records if rule_of(r.get("Id")) is None}, key=str)
    if unknown:
        raise Problem("Qt's attribution records no rule decides on: %s" % ", ".join(unknown))
    missing = sorted({n for rule in all_rules() if isinstance(rule, tuple) for n in rule[1].names()}
                     - set(features))
    if missing:
        raise Problem("%s: the rules read Qt features this Qt does not have: %s" % (qt_prefix, ", ".join(missing)))
    debian_version = read_text(os.path.join(qt_source, "debian", "changelog")).split("(", 1)[1].split(")", 1)[0]

    index = {}
    shipped_in = {}  # notice -> the shipped files it covers
    makers = {}  # notice -> a function of those files giving its text

    def add(rel, notice, make):
        index.setdefault(rel, []).append(notice)
        shipped_in.setdefault(notice, []).append(rel)
        makers.setdefault(notice, make)

    for rel in files:
        if rel in OWN or rel.startswith(FOLDER + "/"):
            continue
        if rel in QT_FILES:
            module = QT_FILES[rel]
            add(rel, QT_NOTICE, lambda shipped: qt_notice(qt_source, debian_version, source_download, shipped))
            for record in records:
                rule = rule_of(record["Id"])
                if isinstance(rule, tuple) and module in rule[0] and rule[1].holds(features):
                    add(rel, "qt-%s.txt" % safe_name(record["Id"]),
                        lambda shipped, r=record: bundled_notice(r, qt_source, source_download, shipped))
            continue
        origin = origins.get(rel)
        if origin is None:
            raise Problem("%s: no rule and no origin to find its notice by" % rel)
        package, version, source, source_version = dpkg_owner(origin)
        add(rel, "%s.txt" % safe_name(source),
            lambda shipped, p=package, v=version, s=source, sv=source_version: package_notice(p, v, s, sv, shipped))
    notices = {n: makers[n](sorted(shipped_in[n])) for n in sorted(shipped_in)}
    return notices, {rel: sorted(set(n)) for rel, n in index.items()}


def qt_notice(source, version, download, shipped):
    body = ["Qt is used under the GNU Lesser General Public License, version 3, whose text follows, with the "
            "GNU General Public License, version 3, which it supplements. The authors and licences of "
            "every part of the Qt source, as Debian records them (debian/copyright):", "",
            read_text(os.path.join(source, "debian", "copyright")), "=" * 78, "",
            read_text(os.path.join(source, "LICENSES", "LGPL-3.0-only.txt")), "=" * 78, "",
            read_text(os.path.join(source, "LICENSES", "GPL-3.0-only.txt"))]
    fields = [("Компонент", "Qt (qtbase): Qt Core, Qt GUI, Qt Widgets, их модули"),
              ("Версия", version),
              ("Источник", "исходный пакет Debian qt6-base %s с наложенными исправлениями Debian, собран "
                           "tools/windows/build-qt.sh; он же, с командой настройки сборки, в загрузке %s"
               % (version, download)),
              ("Лицензия", "LGPL-3.0-only")]
    return notice_text("Qt %s" % version.split("+")[0], fields, shipped, "\n".join(body))


def bundled_notice(record, source, download, shipped):
    folder = os.path.relpath(record["_dir"], source)
    if record.get("Path"):
        folder = os.path.normpath(os.path.join(folder, record["Path"]))
    licence_files = record.get("LicenseFiles") or ([record["LicenseFile"]] if record.get("LicenseFile") else [])
    texts = [read_text(os.path.join(record["_dir"], f)) for f in licence_files]
    if not texts:
        # The record names no file: its licence is written in the sources themselves.
        texts = ["%s\n" % record.get("License", "")]
    fields = [("Компонент", "%s, в составе Qt" % record["Name"]),
              ("Версия", record.get("Version") or "та, что в исходниках Qt"),
              ("Источник", "исходники Qt, папка %s (в загрузке %s)%s"
               % (folder, download, "; сайт проекта: %s" % record["Homepage"] if record.get("Homepage") else "")),
              ("Лицензия", record.get("LicenseId") or record.get("License", ""))]
    copyright = record.get("Copyright", "")
    copyright = "\n".join(copyright) if isinstance(copyright, list) else copyright
    body = (copyright.strip() + "\n\n" if copyright.strip() else "") + ("\n" + "=" * 78 + "\n\n").join(texts)
    title = record["Name"] + (" " + record["Version"] if record.get("Version") and len(record["Version"]) < 16 else "")
    return notice_text(title, fields, shipped, body)


def package_notice(package, version, source, source_version, shipped):
    fields = [("Компонент", "%s (пакет Debian %s)" % (source, package)),
              ("Версия", version),
              ("Источник", "исходный пакет Debian %s %s: apt-get source %s=%s"
               % (source, source_version, source, source_version)),
              ("Лицензия", "см. ниже, по файлам")]
    body = read_text(os.path.join("/usr/share/doc", package, "copyright"))
    return notice_text("%s %s" % (source, version), fields, shipped, body)


def index_text(index):
    lines = [INDEX_TITLE, "",
             "Каждый файл, который программа получила от других, и файлы этой папки с тем, из чего он собран,",
             "кем и на каких условиях.", ""]
    lines += ["%s: %s" % (rel, ", ".join(n)) for rel, n in sorted(index.items())]
    return "\n".join(lines) + "\n"


def write(folder, origins, qt_prefix, qt_source, source_download):
    """Writes licenses/ into the staged folder; the notice files it wrote."""
    files = sorted(os.path.relpath(os.path.join(d, f), folder).replace(os.sep, "/")
                   for d, _, fs in os.walk(folder) for f in fs)
    notices, index = plan(files, origins, qt_prefix, qt_source, source_download)
    out = os.path.join(folder, FOLDER)
    os.makedirs(out, exist_ok=True)
    for name, text in notices.items():
        with open(os.path.join(out, name), "w", encoding="utf-8", newline="\r\n") as f:
            f.write(text)
    with open(os.path.join(out, INDEX), "w", encoding="utf-8", newline="\r\n") as f:
        f.write(index_text(index))
    return sorted(notices)


def read_index(folder):
    path = os.path.join(folder, FOLDER, INDEX)
    index = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = re.match(r"^(\S[^:]*): ([\w.+-]+\.txt(?:, [\w.+-]+\.txt)*)\s*$", line)
            if m:
                index[m.group(1)] = m.group(2).split(", ")
    return index


def check(folder):
    """What is wrong with a folder's notices: a list of problems, empty when none."""
    problems = []
    files = sorted(os.path.relpath(os.path.join(d, f), folder).replace(os.sep, "/")
                   for d, _, fs in os.walk(folder) for f in fs)
    if not os.path.isfile(os.path.join(folder, FOLDER, INDEX)):
        return ["%s/%s: missing" % (FOLDER, INDEX)]
    index = read_index(folder)
    notices = {f.split("/", 1)[1] for f in files if f.startswith(FOLDER + "/") and f != FOLDER + "/" + INDEX}
    named = set()
    for rel in files:
        if rel in OWN or rel.startswith(FOLDER + "/"):
            continue
        if not index.get(rel):
            problems.append("%s: shipped with no notice in %s/%s" % (rel, FOLDER, INDEX))
            continue
        for notice in index[rel]:
            named.add(notice)
            path = os.path.join(folder, FOLDER, notice)
            if not os.path.isfile(path):
                problems.append("%s: its notice %s/%s is missing" % (rel, FOLDER, notice))
                continue
            head = read_text(path).split("=" * 78, 1)
            covered = re.search(r"^Файлы программы: (.*)$", head[0], re.M)
            if not covered or rel not in covered.group(1).split(", "):
                problems.append("%s/%s: does not name %s, which it is listed for" % (FOLDER, notice, rel))
            if len(head) < 2 or not head[1].strip():
                problems.append("%s/%s: carries no licence text" % (FOLDER, notice))
    for notice in sorted(notices):
        covered = re.search(r"^Файлы программы: (.*)$", read_text(os.path.join(folder, FOLDER, notice)), re.M)
        for rel in covered.group(1).split(", ") if covered else []:
            if rel not in files:
                problems.append("%s/%s: names %s, which the folder does not hold" % (FOLDER, notice, rel))
    for rel in index:
        if rel not in files:
            problems.append("%s/%s: lists %s, which the folder does not hold" % (FOLDER, INDEX, rel))
    for notice in sorted(notices - named):
        problems.append("%s/%s: a notice for nothing the folder ships" % (FOLDER, notice))
    return problems
