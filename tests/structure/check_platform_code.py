#!/usr/bin/env python3
"""Checks that code of one platform sits in that platform's files: no `#if` on the platform in any other
source of src/ or tests/ (a file named with a platform suffix of layout.py, …_unix, _win …, is a
platform's own), and that README.md names every such suffix."""
import re
import sys
from pathlib import Path

from layout import PLATFORM_FILE, PLATFORM_SUFFIXES
PLATFORM_IF = re.compile(r"^\s*#\s*(if|ifdef|ifndef|elif)\b.*\b(Q_OS_\w+|_WIN32|WIN32|__linux__|__unix__|__APPLE__)", re.M)


def main(argv):
    root = Path(argv[1]) if len(argv) > 1 else Path(__file__).resolve().parents[2]
    problems = []
    for folder in ("src", "tests"):
        for p in sorted((root / folder).rglob("*")):
            if p.suffix not in (".h", ".cpp") or PLATFORM_FILE.search(p.stem):
                continue
            for m in PLATFORM_IF.finditer(p.read_text(encoding="utf-8")):
                line = p.read_text(encoding="utf-8").count("\n", 0, m.start()) + 1
                problems.append(f"{p.relative_to(root)}:{line}: {m.group(0).strip()}")
    readme = (root / "README.md").read_text(encoding="utf-8")
    problems += [f"README.md: the platform suffix _{suffix} is not named" for suffix in PLATFORM_SUFFIXES
                 if f"`_{suffix}`" not in readme]
    for p in problems:
        print(p)
    print(f"{len(problems)} problems: platform conditions outside a platform's file, suffixes README.md does not name")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
