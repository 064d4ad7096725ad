"""What both structure checks know of the tree's layout: the suffixes of a platform's own files."""
import re

# A file named x_<suffix> holds one platform's half of unit x; README.md lists the same suffixes.
PLATFORM_SUFFIXES = ("posix", "unix", "win", "x11", "xdg", "dbus", "atspi")
PLATFORM_FILE = re.compile(r"_(%s)$" % "|".join(PLATFORM_SUFFIXES))
# x_p.h: what the files of unit x share and nobody else reads.
PRIVATE_SUFFIX = "p"


def suffixes_in_use(src):
    """The suffix of every file x_<suffix> beside a header x.h: the tree's own platform suffixes."""
    found = {}
    for p in src.rglob("*"):
        if p.suffix not in (".h", ".cpp") or "_" not in p.stem:
            continue
        unit, suffix = p.stem.rsplit("_", 1)
        if (p.parent / (unit + ".h")).exists() and suffix != PRIVATE_SUFFIX:
            found.setdefault(suffix, p)
    return found
