#!/usr/bin/python3
"""Makes the Windows downloads in dist/: the portable folder as a zip, the per-user installer
(NSIS), the source of the Qt they carry (the Corresponding Source its licence asks for) and
SHA256SUMS beside them.

The folder is laid out the way Qt's deployment tool lays one out: the program with the Qt and
MinGW runtime DLLs beside it, the plugins in platforms/, styles/ and imageformats/. Which DLLs
go in is read from the import tables (objdump -p), starting at the program and the plugins it
loads, so the folder holds what they import and nothing else. Its licenses/ folder holds a notice
for each component of others' code in it (notices.py), written from what the folder holds."""

import argparse
import glob
import hashlib
import os
import shutil
import re
import subprocess
import sys
import tarfile
import time
import zipfile

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True

import dll_imports  # noqa: E402
import notices  # noqa: E402
import sign  # noqa: E402

MINGW = "x86_64-w64-mingw32"
EXE = "zelta-voronezh.exe"
# The publisher "Apps" names: who makes the program, as its metainfo's developer_name says.
PUBLISHER = "ЗЕЛТА"
# The picture on the installer's first and last pages: NSIS's size for it.
BITMAP_SIZE = (164, 314)
# The plugins Qt loads for this program: the platform, the style the window asks for, and the
# JPEG reader of the banner. Nothing imports them, so the walk starts at each of them too.
PLUGINS = ["platforms/qwindows.dll", "styles/qwindowsvistastyle.dll", "imageformats/qjpeg.dll"]
# Qt's Russian texts, which the program loads from its own folder; the build copies the file from
# the build machine's Qt (Debian's qt6-translations-l10n): a .qm serves every platform.
TRANSLATIONS = ["qtbase_ru.qm"]


def cache_value(build, name):
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as f:
        for line in f:
            if line.startswith(name + ":"):
                return line.split("=", 1)[1].strip()
    raise SystemExit("%s: no %s in CMakeCache.txt" % (build, name))


def qt_prefix(build):
    """The Qt for Windows a build was made against: build-qt.sh's prefix in its cache."""
    return os.path.normpath(os.path.join(cache_value(build, "Qt6_DIR"), "..", "..", ".."))


def qt_work(qt):
    """build-qt.sh's work folder of that Qt: Debian's source package and the tree unpacked
    from it (patches applied), which is what it was built from."""
    m = re.match(r"qt-(.+)-mingw64-(\w+)$", os.path.basename(qt))
    if not m:
        raise SystemExit("%s: not a prefix build-qt.sh made" % qt)
    work = os.path.join(os.path.dirname(qt), "work-%s-%s" % m.groups())
    trees = [d for d in glob.glob(os.path.join(work, "qt6-base-*"))
             if os.path.isfile(os.path.join(d, ".pc", "applied-patches"))]
    dscs = glob.glob(os.path.join(work, "qt6-base_*.dsc"))
    if len(trees) != 1 or len(dscs) != 1:
        raise SystemExit("%s: expected one unpacked Qt source tree and one .dsc, found %s and %s"
                         % (work, trees, dscs))
    return trees[0], dscs[0]


def search_dirs(build):
    """Where the DLLs we ship come from: Qt's bin and the compiler's runtime folders."""
    qt = qt_prefix(build)
    dirs = [os.path.join(qt, "bin")]
    for dll in ("libstdc++-6.dll", "libgcc_s_seh-1.dll", "libwinpthread-1.dll"):
        path = subprocess.run([MINGW + "-g++-posix", "-print-file-name=" + dll], capture_output=True,
                              text=True, check=True).stdout.strip()
        if os.path.isabs(path) and os.path.dirname(path) not in dirs:
            dirs.append(os.path.dirname(path))
    return qt, dirs


def find_dll(name, dirs):
    for d in dirs:
        for entry in os.listdir(d):
            if entry.lower() == name.lower():
                return os.path.join(d, entry)
    return None


_stripped = {}


def strip(args, source, target):
    # strip stamps the PE header with the time it runs unless SOURCE_DATE_EPOCH names one.
    env = dict(os.environ, SOURCE_DATE_EPOCH=str(source_date()))
    subprocess.run([MINGW + "-strip"] + args + ["-o", target, source], env=env, check=True)


def copy_stripped(source, target):
    """Debian's MinGW runtime DLLs carry their debug information and symbol tables; a download
    needs neither (Windows finds what a DLL exports through its export table). Each library is
    stripped once; both downloads get that copy."""
    if source not in _stripped:
        strip(["--strip-unneeded"], source, target)
        _stripped[source] = target
    else:
        shutil.copy2(_stripped[source], target)


def stage(build, dest, source_download):
    """Lays the folder out in dest from a Windows build directory, with its notices."""
    qt, dirs = search_dirs(build)
    origins = {}
    shutil.rmtree(dest, ignore_errors=True)
    os.makedirs(dest)
    # The program is built with debug information; the download carries none.
    strip([], os.path.join(build, EXE), os.path.join(dest, EXE))
    todo = [os.path.join(dest, EXE)]
    for name in TRANSLATIONS:
        shutil.copy2(os.path.join(build, name), os.path.join(dest, name))
        # The build's copy of the build machine's file: the notice is of the package it came from.
        origins[name] = cache_value(build, "ZELTA_QT_TRANSLATION")
    for plugin in PLUGINS:
        target = os.path.join(dest, plugin)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        copy_stripped(os.path.join(qt, "plugins", plugin), target)
        todo.append(target)
    shipped = {}
    while todo:
        for name in dll_imports.imports(todo.pop()):
            if name.lower() in shipped:
                continue
            found = find_dll(name, dirs)
            # What is in none of our folders must be Windows' own; dll_imports says whether it is.
            if found:
                target = os.path.join(dest, os.path.basename(found))
                copy_stripped(found, target)
                shipped[name.lower()] = target
                origins[os.path.basename(found)] = found
                todo.append(target)
    problems = dll_imports.check_folder(dest, EXE)
    if problems:
        raise SystemExit("%s:\n  %s" % (dest, "\n  ".join(problems)))
    try:
        notices.write(dest, origins, qt, qt_work(qt)[0], source_download)
    except notices.Problem as error:
        raise SystemExit("%s: %s" % (dest, error))
    problems = notices.check(dest)
    if problems:
        raise SystemExit("%s: notices:\n  %s" % (dest, "\n  ".join(problems)))
    return sorted(os.path.relpath(os.path.join(d, f), dest) for d, _, fs in os.walk(dest) for f in fs)


def source_date():
    """One time for every entry, so the same tree gives the same zip."""
    if os.environ.get("SOURCE_DATE_EPOCH"):
        return int(os.environ["SOURCE_DATE_EPOCH"])
    out = subprocess.run(["git", "-C", ROOT, "log", "-1", "--format=%ct"], capture_output=True, text=True)
    return int(out.stdout.strip()) if out.returncode == 0 and out.stdout.strip() else int(time.time())


def write_zip(folder, top, path, when):
    stamp = time.gmtime(max(when, 315532800))[:6]  # zip times start in 1980
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        entries = [""]
        for d, subdirs, files in os.walk(folder):
            subdirs.sort()
            rel = os.path.relpath(d, folder)
            rel = "" if rel == "." else rel.replace(os.sep, "/") + "/"
            if rel:
                entries.append(rel)
            entries.extend(rel + f for f in sorted(files))
        for rel in entries:
            info = zipfile.ZipInfo(top + "/" + rel, stamp)
            info.create_system = 0  # made on "MS-DOS": Windows tools then ignore Unix modes
            if rel.endswith("/") or not rel:
                info.external_attr = 0x10  # the directory attribute
                z.writestr(info, b"")
            else:
                info.compress_type = zipfile.ZIP_DEFLATED
                with open(os.path.join(folder, rel), "rb") as f:
                    z.writestr(info, f.read())


def nsis_path(path):
    return path.replace("/", "\\")


def write_file_lists(folder, files, work):
    """The installer's File lines and the uninstaller's Delete lines, so the uninstaller removes
    exactly what the installer put there and leaves anything else in the folder alone."""
    dirs = sorted({os.path.dirname(f) for f in files if os.path.dirname(f)}, key=lambda d: (-d.count("/"), d))
    install = os.path.join(work, "install-files.nsh")
    uninstall = os.path.join(work, "uninstall-files.nsh")
    with open(install, "w", encoding="utf-8") as f:
        for d in [""] + sorted(set(dirs)):
            f.write('SetOutPath "$INSTDIR%s"\n' % ("\\" + nsis_path(d) if d else ""))
            for name in files:
                if os.path.dirname(name) == d:
                    f.write('File "%s"\n' % os.path.join(folder, name))
        f.write('SetOutPath "$INSTDIR"\n')
    with open(uninstall, "w", encoding="utf-8") as f:
        for name in files:
            f.write('Delete "$INSTDIR\\%s"\n' % nsis_path(name))
        for d in dirs:
            f.write('RMDir "$INSTDIR\\%s"\n' % nsis_path(d))
    return install, uninstall


def size_kib(folder):
    total = sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(folder) for f in fs)
    return (total + 1023) // 1024


def write_bitmap(path):
    """The installer's page picture, drawn from the program's own icon on white (NSIS wants a
    24-bit BMP, with no transparency)."""
    icon = Image.open(os.path.join(ROOT, "assets", "icon-128.png")).convert("RGBA")
    picture = Image.new("RGB", BITMAP_SIZE, (255, 255, 255))
    picture.paste(icon, ((BITMAP_SIZE[0] - icon.width) // 2, 40), icon)
    picture.save(path, "BMP")
    return path


def sign_command():
    """How makensis signs the uninstaller and the installer, or None without a certificate."""
    if sign.certificate() is None:
        return None
    return '"%s" "%s" "%%1"' % (sys.executable, os.path.join(HERE, "sign.py"))


def make_installer(folder, files, work, out, version, site):
    install, uninstall = write_file_lists(folder, files, work)
    defines = {
        "VERSION": version,
        "SITE": site,
        "PUBLISHER": PUBLISHER,
        "OUTFILE": out,
        "ICON": os.path.join(ROOT, "assets", "icon.ico"),
        "BITMAP": write_bitmap(os.path.join(work, "page.bmp")),
        "INSTALL_FILES": install,
        "UNINSTALL_FILES": uninstall,
        "SIZE_KIB": str(size_kib(folder)),
    }
    if sign_command():
        defines["SIGN"] = sign_command()
    argv = ["makensis", "-V2", "-WX", "-INPUTCHARSET", "UTF8"] + ["-D%s=%s" % kv for kv in defines.items()]
    # The signing command reads the signing time and the address from the environment.
    env = dict(os.environ, SOURCE_DATE_EPOCH=str(source_date()), ZELTA_SIGN_URL=site)
    if "SIGN" in defines:
        env["ZELTA_SIGN_PFX"] = sign.certificate()
    subprocess.run(argv + [os.path.join(HERE, "installer.nsi")], check=True, env=env)


SOURCE_README = """The source of the Qt in the Windows downloads of ЗЕЛТА Воронеж {version}

{tree}/ is Debian's source package qt6-base {debian} as dpkg-source -x unpacks it, with Debian's
patches applied (their list: {tree}/.pc/applied-patches). The downloads' Qt DLLs and plugins
were built from it, on Debian with the MinGW-w64 cross compiler (posix threads), by this
configure line (configure-line.txt; the folders in it are the build machine's) and the
toolchain file it names (mingw64.cmake here):

    cmake <configure line>
    cmake --build <build folder>
    cmake --install <build folder>

Qt is licensed under the GNU Lesser General Public License, version 3: {tree}/LICENSES/.
"""


def write_qt_source(qt, out, version, when):
    """The Corresponding Source of the Qt the downloads carry: the tree build-qt.sh built it from,
    the configure line and the toolchain file, as one tar.xz of its own. The same tree and
    time give the same archive."""
    tree, _ = qt_work(qt)
    top = os.path.basename(out)[:-len(".tar.xz")]
    debian = os.path.basename(tree).split("-", 2)[2]
    extra = os.path.join(os.path.dirname(out), top + ".extra")
    shutil.rmtree(extra, ignore_errors=True)
    os.makedirs(extra)
    for name in ("configure-line.txt", "mingw64.cmake"):
        shutil.copy2(os.path.join(qt, name), os.path.join(extra, name))
    with open(os.path.join(extra, "README.txt"), "w", encoding="utf-8") as f:
        f.write(SOURCE_README.format(version=version, tree=os.path.basename(tree), debian=debian))

    def tidy(info):
        info.uid = info.gid = 0
        info.uname = info.gname = ""
        info.mtime = when
        return info

    def add(tar, path, name):
        tar.add(path, name, recursive=False, filter=tidy)
        if os.path.isdir(path) and not os.path.islink(path):
            for entry in sorted(os.listdir(path)):
                add(tar, os.path.join(path, entry), name + "/" + entry)

    raw = out[:-len(".xz")]
    with tarfile.open(raw, "w", format=tarfile.PAX_FORMAT) as tar:
        add(tar, tree, top + "/" + os.path.basename(tree))
        for name in sorted(os.listdir(extra)):
            add(tar, os.path.join(extra, name), top + "/" + name)
    shutil.rmtree(extra)
    subprocess.run(["xz", "-f", "-T3", "-6", raw], check=True)
    return out


def sha256(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--portable", required=True, help="the Windows build of the portable program")
    parser.add_argument("--installed", required=True, help="the Windows build with ZELTA_INSTALLED_BUILD=ON")
    parser.add_argument("--work", required=True, help="a folder for the staged trees")
    parser.add_argument("--out", default=os.path.join(ROOT, "dist"))
    args = parser.parse_args()

    if cache_value(args.installed, "ZELTA_INSTALLED_BUILD").upper() not in ("ON", "1", "TRUE", "YES"):
        raise SystemExit("%s is not an installed build (ZELTA_INSTALLED_BUILD is off)" % args.installed)
    if cache_value(args.portable, "ZELTA_INSTALLED_BUILD").upper() in ("ON", "1", "TRUE", "YES"):
        raise SystemExit("%s is an installed build; the portable folder needs the default one" % args.portable)
    # makensis reads the file lists, and they name the files, from its own folder.
    args.work = os.path.abspath(args.work)
    version = cache_value(args.portable, "CMAKE_PROJECT_VERSION")
    site = cache_value(args.installed, "ZELTA_SITE_BASE")
    base = "zelta-voronezh-%s-win64" % version
    source_name = "zelta-voronezh-%s-qt-source.tar.xz" % version
    os.makedirs(args.out, exist_ok=True)
    os.makedirs(args.work, exist_ok=True)
    zip_path = os.path.join(args.out, base + ".zip")
    setup_path = os.path.join(args.out, base + "-setup.exe")
    sums_path = os.path.join(args.out, "SHA256SUMS")
    source_path = os.path.join(args.out, source_name)
    for old in (zip_path, setup_path, sums_path, source_path):
        if os.path.exists(old):
            os.remove(old)

    pfx = sign.certificate()
    print("signing with %s" % pfx if pfx else
          "NOT SIGNED: no certificate given (set ZELTA_SIGN_PFX and ZELTA_SIGN_PASSWORD to sign)")

    portable = os.path.join(args.work, "portable", base)
    files = stage(args.portable, portable, source_name)
    if pfx:
        sign.sign(os.path.join(portable, EXE), pfx, source_date(), site)
    write_zip(portable, base, zip_path, source_date())
    print("%s: %d files" % (zip_path, len(files)))

    installed = os.path.join(args.work, "installed")
    installed_files = stage(args.installed, installed, source_name)
    if pfx:
        sign.sign(os.path.join(installed, EXE), pfx, source_date(), site)
    make_installer(installed, installed_files, args.work, setup_path, version, site)
    print("%s: %d files" % (setup_path, len(installed_files)))

    if qt_prefix(args.portable) != qt_prefix(args.installed):
        raise SystemExit("the two builds carry different Qts: %s, %s" % (qt_prefix(args.portable),
                                                                           qt_prefix(args.installed)))
    write_qt_source(qt_prefix(args.installed), source_path, version, source_date())
    print("%s: %d MB" % (source_path, os.path.getsize(source_path) // (1 << 20)))

    with open(sums_path, "w", encoding="ascii") as f:
        for path in (zip_path, setup_path, source_path):
            f.write("%s  %s\n" % (sha256(path), os.path.basename(path)))
    subprocess.run(["sha256sum", "--check", "--strict", "SHA256SUMS"], cwd=args.out, check=True)
    if not pfx:
        print("NOT SIGNED: %s, its uninstaller and the program carry no signature" % os.path.basename(setup_path))
    return 0


if __name__ == "__main__":
    sys.exit(main())
