"""The Windows program under Wine on the private X desktop.

Wine offers no accessibility bus for Windows programs, so the window is read from X (its
window, size and state), from screenshots and from the files the program writes, and driven
with the pointer and keys."""

import contextlib
import os
import subprocess
import time

from . import poll
from . import x11
from .context import Context
from .program import TITLE, Folder

EXE_NAME = "zelta-voronezh.exe"
# A folder as a Windows user names one: Cyrillic letters and spaces.
FOLDER_NAME = os.path.join("Мои программы", "ЗЕЛТА Воронеж")

# Wine reads the keyboard map once, when a process starts, and drops keys whose letters its
# layout does not know: the session types through a Russian layout, loaded before Wine starts.
LETTERS = {"б": "Cyrillic_be", "а": "Cyrillic_a", "х": "Cyrillic_ha"}


def bind_letters():
    """Makes the Russian layout the keyboard's, for every Wine process started from now on."""
    x11.run(["setxkbmap", "-layout", "ru"])


@contextlib.contextmanager
def latin_layout():
    """The Latin (us) layout for the Wine processes started inside, as a rider who forgot to
    switch it has; the Russian one again afterwards."""
    x11.run(["setxkbmap", "-layout", "us"])
    try:
        yield
    finally:
        bind_letters()


def type_letters(text):
    """Types lower-case Cyrillic letters of LETTERS."""
    x11.key(*[LETTERS[ch] for ch in text])


class Prefix:
    """A Wine prefix of the session's own, made once and shut down at the end.

    launcher: the Windows build's wine-run, which puts the build's Qt and runtime DLLs on Wine's
    path, or plain wine, so that nothing but a program's own folder gives it its DLLs and plugins.
    locale: a Unix locale for Wine's code pages, compiled into the prefix's own folder (LOCPATH),
    so the machine's stay as they are. logs: where popen's output goes."""

    def __init__(self, session, root, launcher="wine", locale=None, logs=None):
        self.session = session
        self.launcher = launcher
        self.path = os.path.join(root, "wineprefix")
        self.locale = locale
        self.locales = os.path.join(root, "locale")
        self.logs = logs or root

    def env(self, extra=None):
        env = self.session.base_env()
        # No .NET and no HTML engine: Wine would offer to download them.
        env.update(WINEPREFIX=self.path, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
        if self.locale:
            env.update(LOCPATH=self.locales, LANG=self.locale, LC_ALL=self.locale)
        env.update(extra or {})
        return env

    def create(self):
        """Makes the prefix; returns the seconds it took."""
        started = time.monotonic()
        if self.locale:
            os.makedirs(self.locales, exist_ok=True)
            language, charset = self.locale.split(".", 1)
            subprocess.run(["localedef", "-i", language, "-f", charset, os.path.join(self.locales, self.locale)],
                           capture_output=True, timeout=300, check=True)
        if self.launcher == "wine":
            subprocess.run(["wineboot", "-i"], env=self.env(), stdin=subprocess.DEVNULL, capture_output=True,
                           timeout=300, check=False)
            self.wait_idle()
        else:
            # wine-run makes the prefix at its first use; a program that ends at once is enough.
            self.run(["cmd", "/c", "exit"], check=False)
        for made in ("system.reg", "user.reg"):
            if not os.path.exists(os.path.join(self.path, made)):
                raise RuntimeError("wine did not create its prefix in %s" % self.path)
        return time.monotonic() - started

    def run(self, argv, timeout=180, check=True, extra_env=None):
        """Runs a Windows program to its end."""
        out = subprocess.run([self.launcher] + list(argv), env=self.env(extra_env), stdin=subprocess.DEVNULL,
                             capture_output=True, timeout=timeout)
        if check and out.returncode != 0:
            raise RuntimeError("wine %s ended with %d: %s" % (" ".join(argv), out.returncode,
                                                              out.stderr.decode(errors="replace")[-2000:]))
        return out

    def popen(self, argv, log_name, extra_env=None, cwd=None):
        """Starts a Windows program, its output into log_name in the logs folder."""
        log = open(os.path.join(self.logs, log_name), "ab")
        proc = subprocess.Popen([self.launcher] + list(argv), env=self.env(extra_env), cwd=cwd,
                                stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                start_new_session=True)
        proc.log = log
        return proc

    def wait_idle(self, timeout=120):
        """Waits until every Windows process of the prefix has ended and the registry is on disk;
        what still runs after timeout seconds is ended, and that is an error."""
        try:
            subprocess.run(["wineserver", "-w"], env=self.env(), timeout=timeout, check=False)
        except subprocess.TimeoutExpired:
            self.shut_down()
            raise RuntimeError("Windows programs of the prefix still ran after %d s; ended them" % timeout)

    def end_session(self):
        """Logs the Windows session off: every program gets WM_QUERYENDSESSION and WM_ENDSESSION."""
        subprocess.run(["wineboot", "--end-session"], env=self.env(), stdin=subprocess.DEVNULL,
                       capture_output=True, timeout=60, check=False)

    def shut_down(self):
        subprocess.run(["wineserver", "-k"], env=self.env(), capture_output=True, timeout=30, check=False)

    def expand(self, text):
        """A Windows path with its %VARIABLES% as the prefix's user has them."""
        out = self.run(["cmd", "/c", "echo", text]).stdout.decode("utf-8", errors="replace").strip()
        return out.replace("\r", "")

    def unix(self, windows_path):
        out = subprocess.run(["winepath", "-u", windows_path], env=self.env(), capture_output=True, text=True,
                             timeout=60, check=True)
        return out.stdout.strip()


@contextlib.contextmanager
def prepared(session, build):
    """The started session made ready for the Windows program: the Russian layout and a Wine
    prefix of the session's own, shut down at the end. Yields the scenarios' context class."""
    prefix = Prefix(session, session.root, launcher=build.wine_run)
    try:
        bind_letters()
        prefix.create()

        class WineContext(Context):
            """A scenario's context whose programs are the Windows program under Wine."""

            def folder(self):
                f = WineFolder(self.exe)
                self.folders.append(f)
                return f

            def launch(self, folder=None, wait=True):
                folder = folder or self.folder()
                log = os.path.join(self.artifacts, "program-%d.log" % (len(self.programs) + 1))
                program = WineProgram(self.session, prefix, folder, log)
                self.programs.append(program)
                return program.start(wait)

        WineContext.prefix = prefix
        WineContext.shell_restart = build.shell_restart
        yield WineContext
    finally:
        prefix.shut_down()


class WineFolder(Folder):
    """The program in a folder named with Cyrillic letters and spaces, with the stand-in
    xdg-open that Wine's browser hand-over calls."""

    def __init__(self, exe):
        super().__init__(exe, FOLDER_NAME, EXE_NAME)


class WineProgram:
    """One run of the Windows program; app stays None, as nothing of it is on the bus."""

    def __init__(self, session, prefix, folder, log_path):
        self.session = session
        self.prefix = prefix
        self.folder = folder
        self.log_path = log_path
        self.proc = None
        self.app = None
        self.window = None

    def env(self):
        env = self.prefix.env()
        env["PATH"] = self.folder.bin + os.pathsep + env["PATH"]
        env["ZELTA_E2E_OPEN_LOG"] = self.folder.open_log
        for name in ("QT_QPA_PLATFORM", "QT_QPA_FONTDIR"):
            env.pop(name, None)
        return env

    def start(self, wait=True):
        self._log = open(self.log_path, "ab")
        self.proc = subprocess.Popen([self.prefix.launcher, self.folder.exe], cwd=self.folder.dir,
                                     env=self.env(), stdin=subprocess.DEVNULL, stdout=self._log,
                                     stderr=subprocess.STDOUT, start_new_session=True)
        if wait:
            self.window = poll.until(self._main_window, 60.0, "the main window to be mapped")
        return self

    def _main_window(self):
        if self.proc.poll() is not None:
            raise poll.Fatal("the program ended during start-up (exit %s)" % self.proc.returncode)
        return self.main_window()

    def main_window(self, mapped=True):
        """The main window's X window: a managed client named with the title."""
        out = x11.run(["xdotool", "search", "--name", "^%s$" % TITLE], check=False)
        for wid in (int(w) for w in out.split()):
            if x11.in_client_list(wid) and (not mapped or x11.map_state(wid) == "IsViewable"):
                return wid
        return None

    def shown(self):
        wid = self.main_window(mapped=False)
        return wid is not None and x11.map_state(wid) == "IsViewable"

    def client_origin(self):
        x, y, _, _ = x11.geometry(self.window)
        return x, y

    def click(self, left, top, button=1):
        """Clicks at a point of the window's client area."""
        x, y = self.client_origin()
        x11.click_at(x + left, y + top, button)

    def screenshot(self):
        return x11.screenshot(self.window)

    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def wait_exit(self, timeout=20.0):
        poll.until(lambda: self.proc.poll() is not None, timeout, "the program to end")
        return self.proc.returncode

    def kill(self):
        if self.running():
            try:
                os.killpg(self.proc.pid, 9)
            except ProcessLookupError:
                pass
            self.proc.wait(10)
        if hasattr(self, "_log"):
            self._log.close()


def tray_icons(session):
    """Mapped windows docked inside the tray host's window."""
    found = []
    for top in x11.windows_of_pid(session.tray.pid):
        for wid in _descendants(top):
            if x11.map_state(wid) == "IsViewable" and wid != top:
                found.append(wid)
    return found


def popup_menu():
    """The program's open pop-up menu: a mapped window with the program's title that the window
    manager does not manage."""
    out = x11.run(["xdotool", "search", "--name", "^%s$" % TITLE], check=False)
    for wid in (int(w) for w in out.split()):
        if not x11.in_client_list(wid) and x11.map_state(wid) == "IsViewable":
            return wid
    return None


def menu_items(menu):
    """The rows of a menu's items, as (top, bottom) in the menu: its bands of text, the
    separators' lines left out."""
    _, _, width, height = x11.geometry(menu)
    bands = dark_rows(x11.screenshot(menu), 0, 0, width, height, limit=300)
    items = []
    for top, bottom in bands:
        if items and top - items[-1][1] <= 3:  # a letter's dot or descender split from its line
            items[-1] = (items[-1][0], bottom)
        else:
            items.append((top, bottom))
    return [item for item in items if item[1] - item[0] >= 4]


def choose_from_tray_menu(icon, index, count):
    """Opens the tray icon's menu with a right click and clicks its item number index (from 0),
    once the menu shows count items."""
    x, y, w, h = x11.geometry(icon)
    x11.click_at(x + w // 2, y + h // 2, 3)
    menu = poll.until(popup_menu, 10.0, "the tray icon's menu to open")

    def drawn():
        found = menu_items(menu)
        return found if len(found) == count else None
    items = poll.until(drawn, 5.0, "the menu to show %d items" % count)
    mx, my, mw, _ = x11.geometry(menu)
    top, bottom = items[index]
    x11.click_at(mx + mw // 2, my + (top + bottom) // 2)
    poll.until(lambda: popup_menu() is None, 5.0, "the menu to close")


def _descendants(wid):
    out = x11.run(["xwininfo", "-children", "-id", str(wid)], check=False)
    kids = []
    for line in out.splitlines():
        line = line.strip()
        if line.startswith("0x"):
            kids.append(int(line.split()[0], 16))
    result = list(kids)
    for kid in kids:
        result.extend(_descendants(kid))
    return result


def dark_rows(image, left, top, width, height, limit=100):
    """Bands of rows holding dark (text) pixels inside a rectangle of a window's screenshot
    (in the window's own coordinates), as (first, last) row pairs relative to top."""
    ox, oy = image.origin
    bands, start = [], None
    for y in range(top, top + height):
        dark = any(sum(image.pixel(ox + x, oy + y)[:3]) < limit for x in range(left, left + width))
        if dark and start is None:
            start = y
        elif not dark and start is not None:
            bands.append((start - top, y - 1 - top))
            start = None
    if start is not None:
        bands.append((start - top, top + height - 1 - top))
    return bands

