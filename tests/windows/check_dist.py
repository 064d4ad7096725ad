#!/usr/bin/python3
"""The Windows downloads in dist/, proven as a person on Windows would use them, on a fresh Wine
prefix and a private X desktop (Xvfb, openbox, trayer):

  files      the sums, the zip's one folder and its layout, the import walk (and that it catches
             a missing and a stray DLL), a notice in licenses/ for every file of others' code
             (and that the check catches a notice missing, unlisted or left over), the
             installer's Russian version record, the signatures of the program and the
             installer by the run's certificate;
  qt-source  the Qt source download unpacked: Debian's source package of that Qt as
             dpkg-source unpacks it anew, with the configure line and toolchain file of the
             Qt the builds were made against;
  portable   the folder unzipped under a path of Cyrillic letters and spaces, the program
             started, About's "Лицензии" opened from the keyboard and closed, the program
             closed through "Выход", options.ini beside the .exe;
  install    the installer's window in Russian, then a silent install: the files and their
             notices, the Start-menu
             shortcut, the uninstall entry in user.reg; the program started through its
             shortcut and closed, its settings under %APPDATA%;
  running    with the installed program running, a silent upgrade ends it through --quit (its
             settings written) and goes on; with an older copy running, which knows no --quit,
             a silent upgrade and the quiet uninstall fail and change nothing, and the installer
             started as a person starts it asks to close the program and, once it is closed,
             upgrades;
  upgrade    over a newer version: silent, refused; started as a person starts it, a question;
             nothing changed; then the installer again over it: the same files, one shortcut,
             one entry;
  uninstall  the entry's quiet command, done when it returns: none of the installed files, the
             shortcut or the entry remains, the settings and a file of the user's own do;
  uninstall-asked  installed again, then removed as a person removes it, with the program
             running and the settings ticked: it ends the program, then nothing of it is left.

Each step goes on through its checks and reports every one that fails; a step that cannot go on
fails with what it met. The last line says how many steps passed and failed."""

import argparse
import hashlib
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "tools", "windows"))
sys.dont_write_bytecode = True

import check_resources  # noqa: E402
import dll_imports  # noqa: E402
import notices  # noqa: E402
import winreg_text  # noqa: E402
from dist import PLUGINS, TRANSLATIONS, cache_value, qt_prefix, qt_work  # noqa: E402
from harness import desktop, poll, x11  # noqa: E402
from harness.program import TITLE  # noqa: E402
from harness.wine import Prefix  # noqa: E402
from scenarios_windows.test_windows import ABOUT, EXIT  # noqa: E402

EXE = "zelta-voronezh.exe"
UNINSTALLER = "uninstall.exe"
APP = "ЗЕЛТА Воронеж"
UNINSTALL = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
UNINSTALL_KEY = UNINSTALL + "\\zelta-voronezh"
PUBLISHER = "ЗЕЛТА"
# The installer's and uninstaller's status when the program runs, and when a newer one is installed.
STATUS_RUNNING, STATUS_NEWER = 3, 4
# Where a person unzips it: a folder named with Cyrillic letters and spaces.
PORTABLE_PARENT = "C:\\Мои программы\\Транспорт Воронежа"
USER_FILE = "мои заметки.txt"


class Step:
    """One step's checks: each failure is noted and the step goes on."""

    def __init__(self, name):
        self.name = name
        self.failures = []

    def note(self, text):
        print("  %s" % text, flush=True)

    def check(self, condition, what):
        if not condition:
            self.failures.append(what)
            print("  FAILED: %s" % what, flush=True)
        return bool(condition)

    def equal(self, actual, expected, what):
        return self.check(actual == expected, "%s: expected %r, got %r" % (what, expected, actual))


def files_under(folder):
    return sorted(os.path.relpath(os.path.join(d, f), folder).replace(os.sep, "/")
                  for d, _, fs in os.walk(folder) for f in fs)


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def registry(wine):
    return winreg_text.read(os.path.join(wine.path, "user.reg"))


def find_window(proc):
    if proc.poll() is not None:
        raise poll.Fatal("the program ended before its window showed (exit %s)" % proc.returncode)
    out = x11.run(["xdotool", "search", "--name", "^%s$" % TITLE], check=False)
    for wid in (int(w) for w in out.split()):
        if x11.in_client_list(wid) and x11.map_state(wid) == "IsViewable":
            return wid
    return None


def run_and_exit(step, wine, argv, log_name, extra_env=None, cwd=None, meanwhile=None):
    """Starts the program, waits for its window, does meanwhile(wid) and closes it through
    "Выход"; its exit status."""
    proc = wine.popen(argv, log_name, extra_env, cwd)
    try:
        wid = poll.until(lambda: find_window(proc), 90.0, "the window titled %r" % TITLE)
        x, y, w, h = x11.geometry(wid)
        step.note("window %#x, %d x %d" % (wid, w, h))
        if meanwhile:
            meanwhile(wid)
        x11.click_at(x + EXIT[0], y + EXIT[1])
        status = proc.wait(30)
        step.note("'Выход' clicked; ended with %d" % status)
        return status
    except BaseException:
        wine.shut_down()
        raise
    finally:
        end_process(proc)
        wine.wait_idle()


def lnk_info(path):
    """What lnkinfo (liblnk) reads from a shortcut: its fields, by label; ANSI text as code page
    1251 has it, the prefix's."""
    out = subprocess.run(["lnkinfo", "-c", "windows-1251", path], capture_output=True, text=True, timeout=30)
    fields = {}
    for line in out.stdout.splitlines():
        if ":" in line and line.startswith("\t"):
            label, value = line.strip().split(":", 1)
            fields.setdefault(label.strip(), value.strip())
    fields["_status"] = out.returncode
    return fields


def lnk_target(fields):
    return fields.get("Local path") or fields.get("Relative path") or ""


def shortcuts_to(folder, exe_windows_path):
    """Every shortcut under a folder whose target is the given program."""
    found = []
    for rel in files_under(folder):
        if rel.lower().endswith(".lnk"):
            if lnk_target(lnk_info(os.path.join(folder, rel))).lower() == exe_windows_path.lower():
                found.append(rel)
    return found


def entries_named(keys, name):
    return sorted(k for k, v in winreg_text.subkeys(keys, UNINSTALL).items() if v.get("DisplayName") == name)


def signature_problem(path, ca):
    """None when path carries a valid Authenticode signature by the certificate ca; else what
    osslsigncode said."""
    out = subprocess.run(["osslsigncode", "verify", "-CAfile", ca, "-in", path], capture_output=True, text=True,
                         timeout=60)
    if out.returncode == 0 and "Succeeded" in out.stdout:
        return None
    return (out.stdout + out.stderr).strip().splitlines()[-3:]


def check_signed(step, ctx, path, what):
    if ctx.ca is None:
        step.note("%s: no certificate given, signature not checked" % what)
        return
    step.equal(signature_problem(path, ctx.ca), None, "%s signed by the run's certificate" % what)


def entry_has(ctx, name):
    """Whether the uninstall entry holds the value now (user.reg lags behind while Wine runs)."""
    return ctx.wine.run(["reg", "query", "HKCU\\" + UNINSTALL_KEY, "/v", name], check=False).returncode == 0


def quiet_uninstall_argv(command):
    # Wine joins the arguments with spaces again, so a _?= folder with spaces arrives whole.
    exe, _, args = command[1:].partition('"')
    return [exe] + args.split()


def visible_windows(pattern):
    out = x11.run(["xdotool", "search", "--name", pattern], check=False)
    return [w for w in (int(w) for w in out.split()) if x11.map_state(w) == "IsViewable"]


def press_in(wid, *keys):
    """Keys to a window of Wine's, brought to the front first."""
    x11.run(["xdotool", "windowactivate", "--sync", str(wid)], check=False)
    x11.key(*keys)


def start_installed(ctx, log_name):
    """The installed program started as its shortcut starts it; its process and window."""
    proc = ctx.wine.popen([ctx.install_dir_win + "\\" + EXE], log_name, cwd=ctx.install_dir)
    try:
        return proc, poll.until(lambda: find_window(proc), 90.0, "the window titled %r" % TITLE)
    except BaseException:
        end_process(proc)
        raise


def end_process(proc):
    if proc.poll() is None:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait(10)
    proc.log.close()


# --- the steps ----------------------------------------------------------------

def plugins_one_deeper(folder):
    """The layout of Qt's own prefix (plugins/imageformats/…), where Qt does not look beside a program."""
    os.makedirs(os.path.join(folder, "plugins"))
    for plugin in PLUGINS:
        kind = plugin.split("/")[0]
        if os.path.isdir(os.path.join(folder, kind)):
            shutil.move(os.path.join(folder, kind), os.path.join(folder, "plugins", kind))


def step_files(step, ctx):
    out = subprocess.run(["sha256sum", "--check", "--strict", "SHA256SUMS"], cwd=ctx.dist, capture_output=True,
                         text=True)
    step.note(out.stdout.strip().replace("\n", "; "))
    step.equal(out.returncode, 0, "sha256sum --check of SHA256SUMS")
    with open(os.path.join(ctx.dist, "SHA256SUMS"), encoding="ascii") as f:
        named = sorted(line.split()[1] for line in f if line.strip())
    step.equal(named, sorted([os.path.basename(ctx.zip), os.path.basename(ctx.setup), os.path.basename(ctx.source)]),
               "files SHA256SUMS names")

    with zipfile.ZipFile(ctx.zip) as z:
        step.equal(z.testzip(), None, "the first damaged member of the zip")
        names = z.namelist()
        tops = sorted({n.split("/", 1)[0] for n in names})
        step.equal(tops, [ctx.base], "the zip's top folders")
        inside = sorted(n.split("/", 1)[1] for n in names if not n.endswith("/"))
        z.extractall(ctx.unpacked)
    folder = os.path.join(ctx.unpacked, ctx.base)
    step.note("%d files: %s" % (len(inside), ", ".join(inside)))
    for wanted in [EXE] + PLUGINS + TRANSLATIONS:
        step.check(wanted in inside, "%s in the zip's folder" % wanted)
    step.check(not any(n.lower().endswith("options.ini") for n in inside), "no options.ini in the zip")
    problems = dll_imports.check_folder(folder, EXE)
    step.equal(problems, [], "the import walk of the zip's folder")
    imported = {i.lower() for f in inside if f.lower().endswith((".dll", ".exe"))
                for i in dll_imports.imports(os.path.join(folder, f))}
    step.note("imported from Windows: %s" % ", ".join(sorted(i for i in imported if dll_imports.is_system(i))))

    # The walk catches what it is there for: each fault below is named in what it reports.
    faults = [
        ("Qt6Gui.dll removed", lambda d: os.remove(os.path.join(d, "Qt6Gui.dll")), "Qt6Gui.dll"),
        ("a DLL nothing imports", lambda d: shutil.copy(os.path.join(d, "platforms", "qwindows.dll"),
                                                         os.path.join(d, "qminimal.dll")), "qminimal.dll"),
        ("a runtime DLL in a plugin folder", lambda d: shutil.copy(os.path.join(d, "libstdc++-6.dll"),
                                                                   os.path.join(d, "styles")), "styles/libstdc++-6.dll"),
        ("the plugins one folder too deep", plugins_one_deeper, "plugins/imageformats/qjpeg.dll"),
        ("an options.ini", lambda d: open(os.path.join(d, "options.ini"), "w").close(), "options.ini"),
        ("the translation in a plugin folder", lambda d: shutil.move(os.path.join(d, TRANSLATIONS[0]),
                                                                     os.path.join(d, "styles")),
         "styles/" + TRANSLATIONS[0]),
    ]
    for what, spoil, named in faults:
        copy = os.path.join(ctx.work, "spoilt")
        shutil.rmtree(copy, ignore_errors=True)
        shutil.copytree(folder, copy)
        spoil(copy)
        found = dll_imports.check_folder(copy, EXE)
        step.check(any(named in p for p in found), "the walk names %s when %s: %s" % (named, what, found))
    shutil.rmtree(os.path.join(ctx.work, "spoilt"), ignore_errors=True)
    check_notices(step, ctx, folder)

    # The installer speaks Russian: its version record is in Russian (0x0419) and names the program.
    record = subprocess.run(["wrestool", "-x", "--raw", "--type=16", ctx.setup], capture_output=True,
                            check=True).stdout
    (_, _, _, children), = check_resources.version_nodes(record)
    strings, languages = {}, []
    for key, value, _, tables in children:
        if key == "StringFileInfo":
            for table, _, _, entries in tables:
                languages.append(table[:4].lower())
                strings.update((n, v.decode("utf-16-le").rstrip("\0")) for n, v, _, _ in entries)
    step.equal(languages, ["0419"], "languages of the installer's version record")
    step.equal(strings.get("ProductName"), APP, "the installer's product name")
    step.equal(strings.get("ProductVersion"), ctx.version, "the installer's product version")
    step.equal(strings.get("CompanyName"), ctx.site, "the installer's company name")

    check_signed(step, ctx, os.path.join(folder, EXE), "the zip's program")
    check_signed(step, ctx, ctx.setup, "the installer")
    if ctx.ca is not None:
        # The check itself tells a signature by another certificate from the run's.
        other = os.path.join(ctx.work, "other-ca")
        subprocess.run([sys.executable, os.path.join(HERE, "throwaway_cert.py"), other], check=True,
                       capture_output=True)
        step.check(signature_problem(ctx.setup, os.path.join(other, "ca.pem")) is not None,
                   "the installer's signature fails against another certificate")


def third_party(folder):
    return [f for f in files_under(folder) if f not in notices.OWN and not f.startswith(notices.FOLDER + "/")]


def check_notices(step, ctx, folder):
    """A notice for each file of others' code, each naming its component, version, source and
    licence; and the check catches a notice missing, a file left out of the index and a notice
    left over for a file that is gone."""
    step.equal(notices.check(folder), [], "the notices of the zip's folder")
    index = notices.read_index(folder)
    step.equal(sorted(index), sorted(third_party(folder)), "the files the notices' index lists")
    step.note("notices: %s" % ", ".join(sorted({n for ns in index.values() for n in ns})))
    for rel in ("Qt6Core.dll", "Qt6Gui.dll", "imageformats/qjpeg.dll", "libstdc++-6.dll", "libwinpthread-1.dll"):
        step.note("%s: %s" % (rel, ", ".join(index.get(rel, []))))
    qt = os.path.join(folder, notices.FOLDER, notices.QT_NOTICE)
    if step.check(os.path.isfile(qt), "the notice of Qt"):
        with open(qt, encoding="utf-8") as f:
            text = f.read()
        for wanted in ("Лицензия: LGPL-3.0-only", os.path.basename(ctx.source), "GNU LESSER GENERAL PUBLIC LICENSE",
                       "GNU GENERAL PUBLIC LICENSE", "Upstream-Name: qtbase"):
            step.check(wanted in text, "the notice of Qt says %r" % wanted)
    for rel in third_party(folder):
        for notice in index.get(rel, []):
            with open(os.path.join(folder, notices.FOLDER, notice), encoding="utf-8") as f:
                head = f.read().split("=" * 78, 1)[0]
            for field in ("Компонент:", "Версия:", "Источник:", "Лицензия:"):
                step.check(field in head, "%s names its %s" % (notice, field[:-1]))

    def drop_line(d, rel):
        path = os.path.join(d, notices.FOLDER, notices.INDEX)
        with open(path, encoding="utf-8") as f:
            kept = [line for line in f if not line.startswith(rel + ": ")]
        with open(path, "w", encoding="utf-8") as f:
            f.writelines(kept)
    zlib = [n for n in index.get("Qt6Core.dll", []) if "zlib" in n]
    faults = [
        ("the notice of zlib removed", lambda d: [os.remove(os.path.join(d, notices.FOLDER, n)) for n in zlib],
         zlib[0] if zlib else "zlib"),
        ("Qt6Gui.dll left out of the index", lambda d: drop_line(d, "Qt6Gui.dll"), "Qt6Gui.dll"),
        ("a DLL shipped with no notice", lambda d: shutil.copy(os.path.join(d, "Qt6Core.dll"),
                                                              os.path.join(d, "zlib1.dll")), "zlib1.dll"),
        ("the JPEG plugin gone, its library's notice left", lambda d: os.remove(os.path.join(d, "imageformats",
                                                                                            "qjpeg.dll")),
         "libjpeg"),
    ]
    for what, spoil, named in faults:
        copy = os.path.join(ctx.work, "spoilt")
        shutil.rmtree(copy, ignore_errors=True)
        shutil.copytree(folder, copy)
        spoil(copy)
        found = notices.check(copy)
        step.check(any(named in p for p in found), "the notices' check names %s when %s: %s" % (named, what, found))
    shutil.rmtree(os.path.join(ctx.work, "spoilt"), ignore_errors=True)


def tree_digest(root):
    """Every entry under root: its path, kind, mode bits and content (or link target)."""
    entries = {}
    for d, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(d, name)
            rel = os.path.relpath(path, root)
            if os.path.islink(path):
                entries[rel] = ("link", os.readlink(path))
            elif os.path.isdir(path):
                entries[rel] = ("dir",)
            else:
                h = hashlib.sha256()
                with open(path, "rb") as f:
                    for block in iter(lambda: f.read(1 << 20), b""):
                        h.update(block)
                entries[rel] = ("file", os.stat(path).st_mode & 0o111 != 0, h.hexdigest())
    return entries


def step_qt_source(step, ctx):
    """The download unpacks to Debian's source package of the Qt the builds loaded, as
    dpkg-source unpacks it anew from the .dsc build-qt.sh fetched, and to that Qt's own
    configure line and toolchain file."""
    unpacked = os.path.join(ctx.work, "qt-source")
    os.makedirs(unpacked)
    subprocess.run(["tar", "-xJf", ctx.source, "-C", unpacked], check=True)
    tops = os.listdir(unpacked)
    top = os.path.basename(ctx.source)[:-len(".tar.xz")]
    step.equal(tops, [top], "the source download's top folder")
    qt = qt_prefix(ctx.build)
    tree, dsc = qt_work(qt)
    inside = sorted(os.listdir(os.path.join(unpacked, top)))
    step.equal(inside, sorted([os.path.basename(tree), "README.txt", "configure-line.txt", "mingw64.cmake"]),
               "what the source download holds")
    for name in ("configure-line.txt", "mingw64.cmake"):
        step.equal(read_bytes(os.path.join(unpacked, top, name)), read_bytes(os.path.join(qt, name)),
                   "%s as the Qt the builds loaded has it" % name)
    step.equal(read_bytes(os.path.join(unpacked, top, "mingw64.cmake")),
               read_bytes(os.path.join(ROOT, "tools", "windows", "mingw64.cmake")), "the toolchain file as the tree has it")
    with open(os.path.join(qt, "configure-line.txt"), encoding="utf-8") as f:
        line = f.read()
    step.check(" -S " + tree + " " in line, "the configure line builds from the tree that was packed: %s" % line[:200])

    fresh = os.path.join(ctx.work, "qt-fresh")
    started = time.monotonic()
    subprocess.run(["dpkg-source", "--no-check", "-x", dsc, fresh], check=True, capture_output=True)
    step.note("%s unpacked anew in %.1f s" % (os.path.basename(dsc), time.monotonic() - started))
    want, got = tree_digest(fresh), tree_digest(os.path.join(unpacked, top, os.path.basename(tree)))
    missing = sorted(set(want) - set(got))
    extra = sorted(set(got) - set(want))
    differ = sorted(k for k in set(want) & set(got) if want[k] != got[k])
    step.note("%d entries; %d missing, %d extra, %d different" % (len(want), len(missing), len(extra), len(differ)))
    step.equal(missing[:10], [], "entries of Debian's source missing from the download")
    step.equal(extra[:10], [], "entries in the download that Debian's source lacks")
    step.equal(differ[:10], [], "entries that differ from Debian's source")
    with open(os.path.join(fresh, ".pc", "applied-patches"), encoding="utf-8") as f:
        step.note("patches applied: %d" % len(f.read().split()))
    shutil.rmtree(unpacked, ignore_errors=True)
    shutil.rmtree(fresh, ignore_errors=True)


def open_notices(step, ctx, wid):
    """About from its button, then "Лицензии" from the keyboard: Tab from "ОК", Space. The
    window of the notices comes, and Escape closes it."""
    x, y, _, _ = x11.geometry(wid)
    x11.click_at(x + ABOUT[0], y + ABOUT[1])
    about = poll.until(lambda: visible_windows("^О программе$"), 30.0, "the About box")[0]
    press_in(about, "Tab")
    press_in(about, "space")
    window = poll.until(lambda: visible_windows("^Лицензии$"), 30.0, "the notices' window")[0]
    w, h = x11.geometry(window)[2:]
    step.note("'Лицензии' from the keyboard: window %#x, %d x %d" % (window, w, h))
    step.check(not visible_windows("^О программе$"), "About closed as the notices opened")
    time.sleep(1)  # the first notice drawn: a picture for the reports, not a check
    x11.screenshot(window).save_png(os.path.join(ctx.artifacts, "notices.png"))
    press_in(window, "Escape")
    poll.until(lambda: not visible_windows("^Лицензии$"), 30.0, "the notices' window to close")


def step_portable(step, ctx):
    wine = ctx.wine
    parent = wine.unix(PORTABLE_PARENT)
    os.makedirs(parent, exist_ok=True)
    with zipfile.ZipFile(ctx.zip) as z:
        z.extractall(parent)
    exe = PORTABLE_PARENT + "\\" + ctx.base + "\\" + EXE
    folder = os.path.join(parent, ctx.base)
    step.note("unzipped into %s" % PORTABLE_PARENT)
    status = run_and_exit(step, wine, [exe], "portable.log", meanwhile=lambda wid: open_notices(step, ctx, wid))
    step.equal(status, 0, "the exit status")
    options = os.path.join(folder, "options.ini")
    step.check(os.path.isfile(options), "options.ini beside the .exe in %s" % folder)
    if os.path.isfile(options):
        step.note("options.ini: %r" % read_bytes(options)[:200])
    step.check(not os.path.exists(os.path.join(ctx.appdata, APP)),
               "the portable program left %APPDATA% alone")


def installed_state(ctx):
    keys = registry(ctx.wine)
    return {
        "files": files_under(ctx.install_dir) if os.path.isdir(ctx.install_dir) else [],
        "entries": entries_named(keys, APP),
        "entry": winreg_text.subkeys(keys, UNINSTALL).get("zelta-voronezh"),
        "shortcuts": shortcuts_to(ctx.start_menu, ctx.install_dir_win + "\\" + EXE),
    }


def check_installed(step, ctx):
    state = installed_state(ctx)
    portable = files_under(os.path.join(ctx.unpacked, ctx.base))
    step.equal(state["files"], sorted(portable + [UNINSTALLER]), "the installed files")
    for rel in portable:
        if rel != EXE and os.path.isfile(os.path.join(ctx.install_dir, rel)):
            step.check(read_bytes(os.path.join(ctx.install_dir, rel)) ==
                       read_bytes(os.path.join(ctx.unpacked, ctx.base, rel)), "%s as the zip has it" % rel)
    installed_exe = os.path.join(ctx.install_dir, EXE)
    if os.path.isfile(installed_exe):
        # The installed build keeps its settings elsewhere, so it is not the portable program.
        step.check(read_bytes(installed_exe) != read_bytes(os.path.join(ctx.unpacked, ctx.base, EXE)),
                   "the installed program is the installed build, not the portable one")
        step.equal(dll_imports.check_folder(ctx.install_dir, EXE, [UNINSTALLER]), [],
                   "the import walk of the installed folder")
        step.equal(notices.check(ctx.install_dir), [], "the notices of the installed folder")

    step.equal(state["shortcuts"], [APP + ".lnk"], "Start-menu shortcuts to the installed program")
    lnk = os.path.join(ctx.start_menu, APP + ".lnk")
    if os.path.isfile(lnk):
        info = lnk_info(lnk)
        step.note("shortcut: %s" % {k: v for k, v in info.items() if not k.startswith("_")})
        step.equal(info.get("Working directory"), ctx.install_dir_win, "the shortcut's working folder")
        step.equal(info.get("Icon location"), ctx.install_dir_win + "\\" + EXE, "the shortcut's icon")

    entry = state["entry"]
    step.equal(state["entries"], ["zelta-voronezh"], "uninstall entries named %r" % APP)
    if entry is not None:
        step.note("uninstall entry: %s" % entry)
        exe = ctx.install_dir_win + "\\" + EXE
        uninstaller = '"%s\\%s"' % (ctx.install_dir_win, UNINSTALLER)
        wanted = {"DisplayName": APP, "DisplayVersion": ctx.version, "Publisher": PUBLISHER,
                  "URLInfoAbout": ctx.site,
                  "HelpLink": ctx.install_dir_win + "\\licenses\\index.txt",
                  "DisplayIcon": exe + ",0", "InstallLocation": ctx.install_dir_win,
                  "UninstallString": uninstaller,
                  "QuietUninstallString": uninstaller + " /S _?=" + ctx.install_dir_win,
                  "NoModify": 1, "NoRepair": 1}
        for name, value in wanted.items():
            step.equal(entry.get(name), value, "%s of the uninstall entry" % name)
        step.check(isinstance(entry.get("EstimatedSize"), int) and entry["EstimatedSize"] > 1000,
                   "EstimatedSize of the uninstall entry is the folder's size in KiB: %r" % entry.get("EstimatedSize"))
    return state


def step_install(step, ctx):
    wine = ctx.wine
    setup = ctx.setup_win
    # Started as a person starts it, the installer's window carries its Russian title.
    proc = wine.popen([setup], "setup-window.log")
    try:
        caption = "Установка " + APP
        wid = poll.until(lambda: x11.run(["xdotool", "search", "--name", "^%s" % caption], check=False).split(),
                         60.0, "the installer's window %r" % caption)
        step.note("installer window %r found (%s)" % (caption, wid[0]))
        x11.screenshot(int(wid[0])).save_png(os.path.join(ctx.artifacts, "installer.png"))
        ctx.installer_size = x11.geometry(int(wid[0]))[2:]
    except poll.Timeout as error:
        step.check(False, str(error))
    finally:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait(10)
        proc.log.close()
        wine.shut_down()
        wine.wait_idle()
    step.check(not os.path.exists(ctx.install_dir), "the interrupted installer installed nothing")

    started = time.monotonic()
    wine.run([setup, "/S"])
    wine.wait_idle()
    step.note("silent install in %.1f s" % (time.monotonic() - started))
    ctx.after_install = check_installed(step, ctx)
    check_signed(step, ctx, os.path.join(ctx.install_dir, EXE), "the installed program")
    check_signed(step, ctx, os.path.join(ctx.install_dir, UNINSTALLER), "the uninstaller")

    # Started as the Start menu starts it: the shortcut's target in the shortcut's working folder
    # (Wine's start cannot wait for a program it opens through a shortcut).
    info = lnk_info(os.path.join(ctx.start_menu, APP + ".lnk"))
    status = run_and_exit(step, wine, [lnk_target(info)], "installed.log",
                          cwd=wine.unix(info.get("Working directory") or "C:\\"))
    step.equal(status, 0, "the exit status")
    step.check(os.path.isfile(ctx.options), "options.ini in %s" % os.path.dirname(ctx.options))
    if os.path.isfile(ctx.options):
        step.note("options.ini: %r" % read_bytes(ctx.options)[:200])
    step.check(not os.path.exists(os.path.join(ctx.install_dir, "options.ini")),
               "no options.ini beside the installed program")


def check_untouched(step, ctx, files, what):
    """Nothing of the install changed: the files, the shortcut, the entry and the mark in it."""
    step.equal(files_under(ctx.install_dir), files, "the installed files after %s" % what)
    step.check(os.path.isfile(os.path.join(ctx.start_menu, APP + ".lnk")), "the shortcut after %s" % what)
    step.check(entry_has(ctx, "DisplayName"), "the uninstall entry after %s" % what)
    step.check(not entry_has(ctx, "EstimatedSize"), "the uninstall entry not written anew by %s" % what)


def mark_entry(ctx):
    # A mark that any install removes: the entry's size, written anew with the entry.
    ctx.wine.run(["reg", "delete", "HKCU\\" + UNINSTALL_KEY, "/v", "EstimatedSize", "/f"])


def answer_close_question(step, ctx, caption, page, proc, wid, what, untouched):
    """The question to close the running program: while it is open nothing has changed; the
    program closed through "Выход", "Повтор" goes on."""
    box = poll.until(lambda: [w for w in visible_windows(caption) if w != page], 30.0,
                     "the %s's question to close the program" % what)[0]
    step.note("question %#x: the program closed through 'Выход', then 'Повтор'" % box)
    x11.screenshot(box).save_png(os.path.join(ctx.artifacts, "%s-running.png" % what))
    step.check(untouched(), "nothing changed while the %s's question is open" % what)
    x, y, _, _ = x11.geometry(wid)
    x11.click_at(x + EXIT[0], y + EXIT[1])
    step.equal(proc.wait(30), 0, "the program's status after 'Выход'")
    press_in(box, "Return")


def upgrade_asking_to_close(step, ctx, proc, wid):
    """The installer started as a person starts it, over the running program: "Установить" asks
    to close the program; closed, and "Повтор" pressed, the upgrade goes through."""
    caption = "^Установка %s" % APP
    setup = ctx.wine.popen([ctx.setup_win], "setup-running.log")
    try:
        page = poll.until(lambda: visible_windows(caption), 60.0, "the installer's window")[0]
        step.note("installer window %#x: 'Установить'" % page)
        press_in(page, "Return")
        answer_close_question(step, ctx, caption, page, proc, wid, "installer",
                              lambda: not entry_has(ctx, "EstimatedSize"))
        poll.until(lambda: entry_has(ctx, "EstimatedSize"), 120.0, "the upgrade to write the uninstall entry")
        poll.until(lambda: os.path.isfile(os.path.join(ctx.install_dir, UNINSTALLER)), 30.0, "the uninstaller")
        step.note("upgraded once the program was closed")
        time.sleep(2)  # the finish page, with the program's picture: the installer has nothing left to write
        x11.screenshot(page).save_png(os.path.join(ctx.artifacts, "installer-finish.png"))
    finally:
        end_process(setup)


def upgrade_quitting(step, ctx):
    """The installed program, which holds its name and knows --quit: a silent upgrade asks it to
    end, so it writes its settings, and goes on."""
    wine = ctx.wine
    mark_entry(ctx)
    proc, _ = start_installed(ctx, "quitting.log")
    try:
        os.remove(ctx.options)
        status = wine.run([ctx.setup_win, "/S"], check=False).returncode
        step.equal(status, 0, "the status of a silent upgrade over the running program")
        step.equal(proc.wait(30), 0, "the program's status, ended by the installer")
        step.check(os.path.isfile(ctx.options), "its settings written as it ended")
        step.check(entry_has(ctx, "EstimatedSize"), "the uninstall entry written anew")
    finally:
        end_process(proc)
        wine.wait_idle()
    check_installed(step, ctx)


def step_running(step, ctx):
    upgrade_quitting(step, ctx)
    # A copy that holds no name, as an older version: the portable program put in the installed
    # one's place stands in for it. It holds the program file open, but its name is its own
    # folder's, not the installed copy's.
    wine = ctx.wine
    shutil.copy(os.path.join(ctx.unpacked, ctx.base, EXE), os.path.join(ctx.install_dir, EXE))
    mark_entry(ctx)
    files = files_under(ctx.install_dir)
    command = ctx.after_install["entry"]["QuietUninstallString"]
    proc, wid = start_installed(ctx, "running.log")
    try:
        for what, argv in (("a silent upgrade", [ctx.setup_win, "/S"]),
                           ("the quiet uninstall", quiet_uninstall_argv(command))):
            status = wine.run(argv, check=False).returncode
            step.note("%s while an older copy runs: status %d" % (what, status))
            step.equal(status, STATUS_RUNNING, "the status of %s while an older copy runs" % what)
            check_untouched(step, ctx, files, what)
            step.check(find_window(proc), "the program's window after %s" % what)
        upgrade_asking_to_close(step, ctx, proc, wid)
    finally:
        end_process(proc)
        wine.wait_idle()
    # The stand-in wrote its settings beside itself as it ended.
    stray = os.path.join(ctx.install_dir, "options.ini")
    if os.path.isfile(stray):
        os.remove(stray)
    check_installed(step, ctx)


def asks_over_newer(step, ctx, damaged):
    """Started as a person starts it over a newer version, the installer asks before anything:
    a question box, not its pages, and nothing changed while it is open."""
    setup = ctx.wine.popen([ctx.setup_win], "setup-newer.log")
    try:
        box = poll.until(lambda: visible_windows("^Установка %s" % APP), 60.0, "the question over version 99.0")[0]
        time.sleep(1)
        x11.screenshot(box).save_png(os.path.join(ctx.artifacts, "installer-newer.png"))
        size = x11.geometry(box)[2:]
        step.note("question over version 99.0: %#x, %d x %d" % ((box,) + size))
        step.check(size != getattr(ctx, "installer_size", None), "a question, not the installer's pages, %s" % (size,))
        step.equal(len(visible_windows("^Установка %s" % APP)), 1, "windows of the installer while it asks")
        step.equal(os.path.getsize(damaged), 1000, "the damaged file left as it was while it asks")
    finally:
        end_process(setup)
        ctx.wine.shut_down()
        ctx.wine.wait_idle()


def step_upgrade(step, ctx):
    wine = ctx.wine
    options_before = read_bytes(ctx.options) if os.path.isfile(ctx.options) else None
    # A damaged file shows that the upgrade writes the files anew rather than leaving them be.
    damaged = os.path.join(ctx.install_dir, "Qt6Widgets.dll")
    with open(damaged, "r+b") as f:
        f.truncate(1000)

    # Over what the entry says is a newer version, a silent run refuses and changes nothing.
    key = "HKCU\\" + UNINSTALL_KEY
    wine.run(["reg", "add", key, "/v", "DisplayVersion", "/d", "99.0", "/f"])
    status = wine.run([ctx.setup_win, "/S"], check=False).returncode
    step.equal(status, STATUS_NEWER, "the status of a silent install over version 99.0")
    step.equal(os.path.getsize(damaged), 1000, "the damaged file left as it was over version 99.0")
    asks_over_newer(step, ctx, damaged)
    wine.run(["reg", "add", key, "/v", "DisplayVersion", "/d", ctx.version, "/f"])

    wine.run([ctx.setup_win, "/S"])
    wine.wait_idle()
    state = check_installed(step, ctx)
    before = ctx.after_install
    for what in ("files", "entries", "shortcuts"):
        step.equal(state[what], before[what], "%s after the upgrade" % what)
    step.equal(state["entry"], before["entry"], "the uninstall entry after the upgrade")
    step.equal(read_bytes(ctx.options) if os.path.isfile(ctx.options) else None, options_before,
               "options.ini after the upgrade")


def step_uninstall(step, ctx):
    wine = ctx.wine
    state = installed_state(ctx)
    options_before = read_bytes(ctx.options) if os.path.isfile(ctx.options) else None
    step.check(options_before is not None, "options.ini to be there before uninstalling")
    with open(os.path.join(ctx.install_dir, USER_FILE), "w", encoding="utf-8") as f:
        f.write("не моё, не удалять\n")
    command = (state["entry"] or {}).get("QuietUninstallString")
    if not step.check(command, "a QuietUninstallString to run"):
        return
    step.note("running %s" % command)
    wine.run(quiet_uninstall_argv(command))
    # Done when it returns: what a script that waits for it then finds. Only the uninstaller
    # itself may still be there: Wine lets no running program be moved, so it goes a moment later.
    step.equal([f for f in state["files"] if f != UNINSTALLER and os.path.exists(os.path.join(ctx.install_dir, f))],
               [], "installed files left when the quiet uninstall returned")
    step.check(not entry_has(ctx, "DisplayName"), "the uninstall entry gone when the quiet uninstall returned")
    wine.wait_idle()

    left = [f for f in state["files"] if os.path.exists(os.path.join(ctx.install_dir, f))]
    step.equal(left, [], "installed files left behind")
    step.equal(files_under(ctx.install_dir) if os.path.isdir(ctx.install_dir) else [], [USER_FILE],
               "what the install folder holds")
    step.check(not os.path.exists(os.path.join(ctx.start_menu, APP + ".lnk")), "the shortcut is gone")
    step.equal(shortcuts_to(ctx.start_menu, ctx.install_dir_win + "\\" + EXE), [], "shortcuts to the program")
    keys = registry(wine)
    step.check(UNINSTALL_KEY.lower() not in (k.lower() for k in keys), "the uninstall entry is gone from user.reg")
    step.equal(entries_named(keys, APP), [], "uninstall entries named %r" % APP)
    step.equal(read_bytes(ctx.options) if os.path.isfile(ctx.options) else None, options_before,
               "options.ini after uninstalling")


# Where the uninstaller's page of parts has the box of the settings, in its window.
SETTINGS_BOX = (185, 136)


def step_uninstall_asked(step, ctx):
    """Installed again, then removed as a person removes it, with the program running and the
    settings ticked: the uninstaller ends the program (so it writes its settings), then nothing
    of the program and no settings are left."""
    wine = ctx.wine
    wine.run([ctx.setup_win, "/S"])
    wine.wait_idle()
    step.check(installed_state(ctx)["files"], "an install to remove")
    proc, _ = start_installed(ctx, "asked.log")
    caption = "^Удаление %s" % APP
    uninstaller = None
    try:
        # "Apps" runs the UninstallString, which hands over to a copy in %TEMP%.
        uninstaller = wine.popen([ctx.install_dir_win + "\\" + UNINSTALLER], "uninstaller.log")
        page = poll.until(lambda: visible_windows(caption), 60.0, "the uninstaller's window")[0]
        press_in(page, "Return")  # the first page: "Далее"
        time.sleep(1)
        x, y, _, _ = x11.geometry(page)
        x11.click_at(x + SETTINGS_BOX[0], y + SETTINGS_BOX[1])
        x11.screenshot(page).save_png(os.path.join(ctx.artifacts, "uninstaller-parts.png"))
        step.note("uninstaller window %#x: the settings ticked, then 'Удалить'" % page)
        press_in(page, "Return")
        step.equal(proc.wait(60), 0, "the program's status, ended by the uninstaller")
        poll.until(lambda: not entry_has(ctx, "DisplayName"), 120.0, "the uninstaller to remove the entry")
        poll.until(lambda: not os.path.exists(ctx.options), 30.0, "the uninstaller to remove the settings")
    finally:
        time.sleep(2)  # the finish page: the uninstaller has nothing left to remove
        end_process(proc)
        if uninstaller is not None:
            end_process(uninstaller)
        wine.shut_down()
        wine.wait_idle()
    # The user's own file of the quiet uninstall's step stays, as any file of the user's does.
    step.equal(files_under(ctx.install_dir) if os.path.isdir(ctx.install_dir) else [], [USER_FILE],
               "what the install folder holds")
    step.check(not os.path.exists(os.path.join(ctx.start_menu, APP + ".lnk")), "the shortcut is gone")
    step.check(not os.path.exists(ctx.options), "the settings are gone, as ticked")
    step.check(not os.path.exists(os.path.dirname(ctx.options)), "the settings' folder is gone")

# --- the run ------------------------------------------------------------------

def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--dist", default=os.path.join(ROOT, "dist"))
    parser.add_argument("--build", required=True, help="the Windows build the installer was made from")
    parser.add_argument("--artifacts", required=True)
    parser.add_argument("--ca", help="the certificate the program, the uninstaller and the installer are signed by")
    args = parser.parse_args()

    class Ctx:
        pass
    ctx = Ctx()
    ctx.dist = os.path.abspath(args.dist)
    ctx.ca = os.path.abspath(args.ca) if args.ca else None
    ctx.version = cache_value(args.build, "CMAKE_PROJECT_VERSION")
    ctx.site = cache_value(args.build, "ZELTA_SITE_BASE")
    ctx.base = "zelta-voronezh-%s-win64" % ctx.version
    ctx.zip = os.path.join(ctx.dist, ctx.base + ".zip")
    ctx.setup = os.path.join(ctx.dist, ctx.base + "-setup.exe")
    ctx.source = os.path.join(ctx.dist, "zelta-voronezh-%s-qt-source.tar.xz" % ctx.version)
    ctx.build = os.path.abspath(args.build)
    ctx.artifacts = os.path.abspath(args.artifacts)
    shutil.rmtree(ctx.artifacts, ignore_errors=True)
    os.makedirs(ctx.artifacts)
    ctx.work = tempfile.mkdtemp(prefix="zelta-dist-")
    ctx.unpacked = os.path.join(ctx.work, "unpacked")
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "WINEPREFIX", "WINEPATH",
                 "QT_PLUGIN_PATH", "QT_QPA_PLATFORM"):
        os.environ.pop(name, None)

    started = time.monotonic()
    results = []

    def run(name, fn):
        step = Step(name)
        print("RUN  %s" % name, flush=True)
        t = time.monotonic()
        try:
            fn(step, ctx)
        except Exception:  # noqa: BLE001 - the step fails with what it met; the run goes on
            step.failures.append(traceback.format_exc())
            print(traceback.format_exc(), flush=True)
            try:
                x11.screenshot().save_png(os.path.join(ctx.artifacts, name + "-screen.png"))
            except Exception:  # noqa: BLE001 - no display yet, or none any more
                pass
        results.append((name, not step.failures, time.monotonic() - t))
        return not step.failures

    # A run ended from outside still stops its session and Wine.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("ended by SIGTERM"))
    session = desktop.Session(ctx.artifacts)
    try:
        files_ok = run("files", step_files)
        run("qt-source", step_qt_source)
        session.start()
        # A fresh prefix of the run's own on plain wine, so nothing but the downloads' own folders
        # gives the program its DLLs and plugins. It is a Russian Windows, as the riders' are: Wine
        # takes its code pages from the Unix locale, and under any other the shortcut's ANSI target
        # path cannot hold a Cyrillic folder name.
        ctx.wine = Prefix(session, ctx.work, locale="ru_RU.UTF-8", logs=ctx.artifacts)
        print("prefix made in %.1f s" % ctx.wine.create(), flush=True)
        ctx.appdata = ctx.wine.unix(ctx.wine.expand("%APPDATA%"))
        ctx.options = os.path.join(ctx.appdata, APP, "options.ini")
        ctx.install_dir_win = ctx.wine.expand("%LOCALAPPDATA%") + "\\Programs\\" + APP
        ctx.install_dir = ctx.wine.unix(ctx.install_dir_win)
        ctx.start_menu_win = ctx.wine.expand("%APPDATA%") + "\\Microsoft\\Windows\\Start Menu\\Programs"
        ctx.start_menu = ctx.wine.unix(ctx.start_menu_win)
        # The installer runs from the prefix's own drive, as a download does.
        downloads = ctx.wine.unix("C:\\Загрузки")
        os.makedirs(downloads, exist_ok=True)
        shutil.copy(ctx.setup, downloads)
        ctx.setup_win = "C:\\Загрузки\\" + os.path.basename(ctx.setup)
        if files_ok:
            run("portable", step_portable)
        run("install", step_install)
        if os.path.isdir(ctx.install_dir):
            run("running", step_running)
            run("upgrade", step_upgrade)
        run("uninstall", step_uninstall)
        run("uninstall-asked", step_uninstall_asked)
    finally:
        if getattr(ctx, "wine", None) is not None:
            ctx.wine.shut_down()
        session.stop()
        shutil.rmtree(ctx.work, ignore_errors=True)

    print("\nWindows downloads: %.1f s in all" % (time.monotonic() - started))
    for name, ok, elapsed in results:
        print("  %s %-10s %6.1f s" % ("PASS" if ok else "FAIL", name, elapsed))
    passed = sum(1 for _, ok, _ in results if ok)
    print("%d passed, %d failed" % (passed, len(results) - passed))
    return 0 if passed == len(results) else 1


if __name__ == "__main__":
    sys.exit(main())
