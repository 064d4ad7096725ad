#!/usr/bin/env python3
"""Checks the include graph of src/: no circle between files, and the folders' dependencies pointing one way.

A header and its sources (x.h, x.cpp, x_win.cpp, x_p.h …) are one unit; a unit that includes another
depends on it. The QtCore modules include only QtCore's headers (told by the folder of Qt's headers
that holds them, given as the second argument, or the one this machine's Qt installs); a private
header (x_p.h) is read only inside its own folder, and no file reads Qt's private headers. Every
platform suffix of the tree is one the checks know.

usage: check_includes.py SRC [QT_HEADERS]"""
import re
import sys
from pathlib import Path

from layout import PLATFORM_SUFFIXES, PRIVATE_SUFFIX, suffixes_in_use

PLATFORM_SUFFIX = re.compile(r"_(%s)$" % "|".join(PLATFORM_SUFFIXES + (PRIVATE_SUFFIX,)))
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SYSTEM_INCLUDE = re.compile(r"^\s*#\s*include\s+<([^>]+)>", re.M)
QT_PRIVATE = re.compile(r"(^|/)private/|(^|/)q\w+_p\.h$")
# What each folder may include, besides itself; everything else is a wrong-way dependency.
LAYERS = {
    "app": {"widgets", "platform", "core"},
    "widgets": {"platform", "core"},
    "platform": {"core"},
    "core": {"core"},
}
QT_HEADERS = Path("/usr/include/x86_64-linux-gnu/qt6")


def qt_module_of(include: str, qt_headers: Path):
    """The Qt module a <Q…> include belongs to (QtCore, QtWidgets …), or None for one Qt does not have."""
    parts = include.split("/")
    if parts[0].startswith("Qt") and len(parts) > 1:
        return parts[0]
    for module in sorted(qt_headers.glob("Qt*")):
        if (module / include).exists():
            return module.name
    return None


def qt_problems(p: Path, text: str, core: bool, qt_headers: Path):
    for inc in SYSTEM_INCLUDE.findall(text):
        if QT_PRIVATE.search(inc):
            yield f"includes <{inc}>: Qt's private headers are no interface of ours"
            continue
        if not inc.startswith("Q"):
            continue  # the C and C++ libraries, the system's own
        module = qt_module_of(inc, qt_headers)
        if core and module != "QtCore":
            yield f"includes <{inc}> of {module or 'no Qt module'}: a QtCore module includes QtCore's headers only"


def unit_of(path: Path) -> str:
    stem = PLATFORM_SUFFIX.sub("", path.stem)
    return f"{path.parent.name}/{stem}"


def layer_of(folder: str) -> str:
    return folder if folder in LAYERS and folder != "core" else "core"


def graph(src: Path, qt_headers: Path = QT_HEADERS):
    files = [p for p in src.rglob("*") if p.suffix in (".h", ".cpp", ".in") and p.is_file()]
    by_name = {}
    for p in files:
        name = p.name[:-3] if p.name.endswith(".in") else p.name
        by_name.setdefault(name, p)
    edges, problems = {}, []
    for p in files:
        text = p.read_text(encoding="utf-8")
        u = unit_of(p)
        edges.setdefault(u, set())
        core = layer_of(p.parent.name) == "core"
        problems += [f"{p.relative_to(src)} {problem}" for problem in qt_problems(p, text, core, qt_headers)]
        for inc in INCLUDE.findall(text):
            target = by_name.get(Path(inc).name)
            if target is None:
                continue  # a generated header (config.h) or a system one
            if target.stem.endswith("_" + PRIVATE_SUFFIX) and target.parent != p.parent:
                problems.append(f"{p.relative_to(src)} includes {inc}: a private header of {target.parent.name}")
            v = unit_of(target)
            if v == u:
                continue
            edges[u].add(v)
            a, b = layer_of(p.parent.name), layer_of(target.parent.name)
            if b not in LAYERS[a] and a != b:
                problems.append(f"{p.relative_to(src)} includes {inc}: {a} must not depend on {b}")
    return edges, problems


def find_cycle(edges):
    colour, stack = {}, []

    def visit(u):
        colour[u] = 1
        stack.append(u)
        for v in sorted(edges.get(u, ())):
            if colour.get(v) == 1:
                return stack[stack.index(v):] + [v]
            if colour.get(v) is None:
                found = visit(v)
                if found:
                    return found
        stack.pop()
        colour[u] = 2
        return None

    for u in sorted(edges):
        if colour.get(u) is None:
            found = visit(u)
            if found:
                return found
    return None


def main(argv):
    src = Path(argv[1]) if len(argv) > 1 else Path(__file__).resolve().parents[2] / "src"
    qt_headers = Path(argv[2]) if len(argv) > 2 else QT_HEADERS
    if not (qt_headers / "QtCore" / "QString").exists():
        print(f"no Qt headers in {qt_headers}")
        return 1
    edges, problems = graph(src, qt_headers)
    problems += [f"{path.relative_to(src)}: suffix _{suffix} is no platform suffix the checks know"
                 for suffix, path in sorted(suffixes_in_use(src).items()) if suffix not in PLATFORM_SUFFIXES]
    cycle = find_cycle(edges)
    if cycle:
        problems.append("circle: " + " → ".join(cycle))
    for p in problems:
        print(p)
    print(f"{len(edges)} units, {sum(len(v) for v in edges.values())} dependencies, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
