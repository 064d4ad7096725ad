#!/usr/bin/python3
"""The Windows downloads in dist/, proven as a person on Windows would use them, on a fresh Wine
prefix and a private X desktop (Xvfb, openbox, trayer):

  files      the sums, the zip's one folder and its layout, the import walk (and that it catches
             a missing and a stray DLL), the installer's Russian version record;
  portable   the folder unzipped under a path of Cyrillic letters and spaces, the program
             started, closed through "Выход", options.ini beside the .exe;
  install    the installer's window in Russian, then a silent install: the files, the Start-menu
             shortcut, the uninstall entry in user.reg; the program started through its
             shortcut and closed, its settings under %APPDATA%;
  upgrade    the installer again over it: the same files, one shortcut, one entry;
  uninstall  the entry's quiet command: none of the installed files, the shortcut or the entry
             remains, the settings and a file of the user's own do.

Each step goes on through its checks and reports every one that fails; a step that cannot go on
fails with what it met. The last line says how many steps passed and failed."""

import argparse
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
import winreg_text  # noqa: E402
from dist import PLUGINS, TRANSLATIONS, cache_value  # noqa: E402
from harness import desktop, poll, x11  # noqa: E402
from harness.program import TITLE  # noqa: E402
from harness.wine import Prefix  # noqa: E402
from scenarios_windows.test_windows import EXIT  # noqa: E402

EXE = "zelta-voronezh.exe"
UNINSTALLER = "uninstall.exe"
APP = "ЗЕЛТА Воронеж"
UNINSTALL = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
UNINSTALL_KEY = UNINSTALL + "\\zelta-voronezh"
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


def run_and_exit(step, wine, argv, log_name, extra_env=None, cwd=None):
    """Starts the program, waits for its window and closes it through "Выход"; its exit status."""
    proc = wine.popen(argv, log_name, extra_env, cwd)
    try:
        wid = poll.until(lambda: find_window(proc), 90.0, "the window titled %r" % TITLE)
        x, y, w, h = x11.geometry(wid)
        step.note("window %#x, %d x %d" % (wid, w, h))
        x11.click_at(x + EXIT[0], y + EXIT[1])
        status = proc.wait(30)
        step.note("'Выход' clicked; ended with %d" % status)
        return status
    except BaseException:
        wine.shut_down()
        raise
    finally:
        if proc.poll() is None:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait(10)
        proc.log.close()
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
    step.equal(named, sorted([os.path.basename(ctx.zip), os.path.basename(ctx.setup)]), "files SHA256SUMS names")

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


def step_portable(step, ctx):
    wine = ctx.wine
    parent = wine.unix(PORTABLE_PARENT)
    os.makedirs(parent, exist_ok=True)
    with zipfile.ZipFile(ctx.zip) as z:
        z.extractall(parent)
    exe = PORTABLE_PARENT + "\\" + ctx.base + "\\" + EXE
    folder = os.path.join(parent, ctx.base)
    step.note("unzipped into %s" % PORTABLE_PARENT)
    status = run_and_exit(step, wine, [exe], "portable.log")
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
        wanted = {"DisplayName": APP, "DisplayVersion": ctx.version, "Publisher": ctx.site,
                  "DisplayIcon": exe + ",0", "InstallLocation": ctx.install_dir_win,
                  "UninstallString": uninstaller, "QuietUninstallString": uninstaller + " /S",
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


def step_upgrade(step, ctx):
    wine = ctx.wine
    options_before = read_bytes(ctx.options) if os.path.isfile(ctx.options) else None
    # A damaged file shows that the upgrade writes the files anew rather than leaving them be.
    damaged = os.path.join(ctx.install_dir, "Qt6Widgets.dll")
    with open(damaged, "r+b") as f:
        f.truncate(1000)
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
    # The uninstaller copies itself out of the folder and goes on from there; wineserver -w waits.
    exe, _, args = command[1:].partition('"')
    step.note("running %s" % command)
    wine.run([exe] + args.split())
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


# --- the run ------------------------------------------------------------------

def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--dist", default=os.path.join(ROOT, "dist"))
    parser.add_argument("--build", required=True, help="the Windows build the installer was made from")
    parser.add_argument("--artifacts", required=True)
    args = parser.parse_args()

    class Ctx:
        pass
    ctx = Ctx()
    ctx.dist = os.path.abspath(args.dist)
    ctx.version = cache_value(args.build, "CMAKE_PROJECT_VERSION")
    ctx.site = cache_value(args.build, "ZELTA_SITE_BASE")
    ctx.base = "zelta-voronezh-%s-win64" % ctx.version
    ctx.zip = os.path.join(ctx.dist, ctx.base + ".zip")
    ctx.setup = os.path.join(ctx.dist, ctx.base + "-setup.exe")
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

    session = desktop.Session(ctx.artifacts)
    try:
        files_ok = run("files", step_files)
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
            run("upgrade", step_upgrade)
        run("uninstall", step_uninstall)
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
