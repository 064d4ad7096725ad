#!/usr/bin/env python3
"""Checks the include graph of src/: no circle between files, and the folders' dependencies pointing one way.

A header and its sources (x.h, x.cpp, x_win.cpp, x_p.h …) are one unit; a unit that includes another
depends on it. The QtCore modules never include a widget or desktop header.
"""
import re
import sys
from pathlib import Path

PLATFORM_SUFFIX = re.compile(r"_(posix|unix|win|x11|xdg|dbus|p)$")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# What each folder may include, besides itself; everything else is a wrong-way dependency.
LAYERS = {
    "app": {"widgets", "platform", "core"},
    "widgets": {"platform", "core"},
    "platform": {"core"},
    "core": {"core"},
}
WIDGET_HEADER = re.compile(r"^\s*#\s*include\s+<Q(Widget|Application|Label|ComboBox|Dialog|Gui|Painter)\b", re.M)


def unit_of(path: Path) -> str:
    stem = PLATFORM_SUFFIX.sub("", path.stem)
    return f"{path.parent.name}/{stem}"


def layer_of(folder: str) -> str:
    return folder if folder in LAYERS and folder != "core" else "core"


def graph(src: Path):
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
        if layer_of(p.parent.name) == "core" and WIDGET_HEADER.search(text):
            problems.append(f"{p.relative_to(src)}: a QtCore module includes a widget or GUI header")
        for inc in INCLUDE.findall(text):
            target = by_name.get(Path(inc).name)
            if target is None:
                continue  # a generated header (config.h) or a system one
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
    edges, problems = graph(src)
    cycle = find_cycle(edges)
    if cycle:
        problems.append("circle: " + " → ".join(cycle))
    for p in problems:
        print(p)
    print(f"{len(edges)} units, {sum(len(v) for v in edges.values())} dependencies, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
