#!/usr/bin/python3
"""Walks the import tables of a Windows program folder (objdump -p of the MinGW binutils) and
checks that every DLL is accounted for: each one imported is in the folder or is Windows' own,
and the folder holds nothing that nothing imports or loads.

What Windows loads first is the program; Qt loads the plugins in the folders beside it
(platforms/, styles/, imageformats/), so those count as loaded when they are Qt plugins. Every
DLL they import is looked up where Windows looks for it: beside the program, then the system."""

import os
import re
import subprocess
import sys

OBJDUMP = "x86_64-w64-mingw32-objdump"

# What 64-bit Windows 10 and 11 keep in System32 and MinGW and Qt programs import; a DLL of a
# redistributable runtime (msvcp140, vcruntime140, the D3D compiler) is not among them.
SYSTEM_DLLS = {
    "advapi32", "authz", "bcrypt", "comctl32", "comdlg32", "crypt32", "d2d1", "d3d11", "d3d12", "d3d9",
    "dwmapi", "dwrite", "dxgi", "gdi32", "gdiplus", "imm32", "iphlpapi", "kernel32", "mpr", "msimg32",
    "msvcrt", "netapi32", "ntdll", "ole32", "oleacc", "oleaut32", "powrprof", "rpcrt4", "secur32",
    "setupapi", "shcore", "shell32", "shlwapi", "user32", "userenv", "usp10", "uxtheme", "version",
    "winmm", "winspool.drv", "ws2_32", "wtsapi32",
}
# The API sets (api-ms-win-core-synch-l1-2-0.dll and the like) are names Windows itself resolves.
API_SET = re.compile(r"^(api|ext)-ms-win-[a-z0-9-]+\.dll$")
# Qt's plugin metadata section; MinGW keeps its long name, the image format cuts it to eight letters.
QT_PLUGIN_SECTIONS = (".qtmetadata", ".qtmetad")


def is_system(name):
    low = name.lower()
    base = low[:-4] if low.endswith(".dll") else low
    return base in SYSTEM_DLLS or low in SYSTEM_DLLS or bool(API_SET.match(low))


def _objdump(args, path):
    out = subprocess.run([OBJDUMP] + args + [path], capture_output=True, text=True)
    if out.returncode != 0:
        raise ValueError("%s: objdump cannot read it: %s" % (path, out.stderr.strip()))
    return out.stdout


def imports(path):
    """The DLL names of a PE file's import and delay-import tables, in table order."""
    names = []
    for line in _objdump(["-p"], path).splitlines():
        line = line.strip()
        if line.startswith("DLL Name:"):
            name = line.split(":", 1)[1].strip()
            if name.lower() not in (n.lower() for n in names):
                names.append(name)
    return names


def file_format(path):
    match = re.search(r"file format (\S+)", _objdump(["-f"], path))
    return match.group(1) if match else None


def is_qt_plugin(path):
    return any(len(parts) > 1 and parts[1] in QT_PLUGIN_SECTIONS
               for parts in (line.split() for line in _objdump(["-h"], path).splitlines()))


def check_folder(folder, exe, others=()):
    """What is wrong with the folder, as sentences; nothing when every DLL is accounted for.
    others: further programs in it that something outside starts (an uninstaller)."""
    problems = []
    files = sorted(os.path.relpath(os.path.join(d, f), folder).replace(os.sep, "/")
                   for d, _, fs in os.walk(folder) for f in fs)
    beside = {f.lower(): f for f in files if "/" not in f}
    if exe not in files:
        return ["%s is not in the folder" % exe]

    roots = [exe] + [o for o in others if o in files]
    for f in files:
        if "/" not in f and f.lower().endswith(".qm"):
            continue  # Qt's translations, which the program loads from its own folder
        if f.startswith("licenses/") and f.count("/") == 1 and f.lower().endswith(".txt"):
            continue  # the notices of the components the folder ships
        if not f.lower().endswith((".dll", ".exe")):
            problems.append("%s is neither a program nor a library" % f)
        elif f.count("/") == 1 and f.lower().endswith(".dll"):
            if is_qt_plugin(os.path.join(folder, f)):
                roots.append(f)
            else:
                problems.append("%s is no Qt plugin, so nothing loads it from %s/" % (f, f.split("/")[0]))
        elif f.count("/") > 1:
            problems.append("%s is deeper than Qt looks for plugins beside the program" % f)

    reached, todo = set(), list(roots)
    while todo:
        f = todo.pop()
        if f in reached:
            continue
        reached.add(f)
        path = os.path.join(folder, f)
        fmt = file_format(path)
        if fmt != "pei-x86-64":
            problems.append("%s is %s, not a 64-bit Windows binary" % (f, fmt))
            continue
        for name in imports(path):
            if name.lower() in beside:
                todo.append(beside[name.lower()])
            elif not is_system(name):
                problems.append("%s imports %s, which is neither beside the program nor Windows' own" % (f, name))
    for f in files:
        if f not in reached and f.lower().endswith((".dll", ".exe")) and f.count("/") == 0:
            problems.append("nothing imports or loads %s" % f)
    return problems


def main(argv):
    if len(argv) < 2:
        print("usage: dll_imports.py FOLDER [PROGRAM.exe [OTHER.exe...]]", file=sys.stderr)
        return 2
    folder = argv[1]
    exe = argv[2] if len(argv) > 2 else "zelta-voronezh.exe"
    problems = check_folder(folder, exe, argv[3:])
    for p in problems:
        print("%s: %s" % (folder, p))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
