"""One run of the real program, from its own copy in a temporary directory."""

import json
import os
import shutil
import signal
import stat
import subprocess
import tempfile

from . import a11y
from . import poll
from . import x11
from .a11y import Role, State

TITLE = "ЗЕЛТА Воронеж"
EXE_NAME = "zelta-voronezh"
DIALOG_ROLES = (Role.ALERT, Role.DIALOG)
_STUB = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fake_xdg_open.py")


class Folder:
    """A temporary directory holding a copy of the executable and the
    stand-in xdg-open; several runs may share one, as with one installation."""

    def __init__(self, exe, subfolder="", exe_name=EXE_NAME):
        self.path = tempfile.mkdtemp(prefix="zelta-e2e-prog-")
        # Where the program and its options.ini stand.
        self.dir = os.path.join(self.path, subfolder)
        os.makedirs(self.dir, exist_ok=True)
        self.exe = os.path.join(self.dir, exe_name)
        shutil.copy2(exe, self.exe)
        self.bin = os.path.join(self.path, "bin")
        os.mkdir(self.bin)
        opener = os.path.join(self.bin, "xdg-open")
        shutil.copy(_STUB, opener)
        os.chmod(opener, os.stat(opener).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)
        self.open_log = os.path.join(self.path, "opened.jsonl")

    @property
    def options(self):
        return os.path.join(self.dir, "options.ini")

    def write_options(self, text):
        with open(self.options, "w", encoding="utf-8", newline="") as f:
            f.write(text)

    def read_options(self):
        with open(self.options, "rb") as f:
            return f.read().decode("utf-8")

    def options_values(self):
        """The [program] keys of options.ini, lower-cased, as texts."""
        values, section = {}, None
        for line in self.read_options().splitlines():
            line = line.strip()
            if line.startswith("[") and line.endswith("]"):
                section = line[1:-1].strip().lower()
            elif "=" in line and section == "program":
                key, value = line.split("=", 1)
                values[key.strip().lower()] = value.strip()
        return values

    def opened(self):
        """Every address handed to xdg-open so far, in order."""
        if not os.path.exists(self.open_log):
            return []
        with open(self.open_log, encoding="utf-8") as f:
            return [json.loads(line) for line in f if line.strip()]

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)


class Program:
    def __init__(self, session, folder, log_path):
        self.session = session
        self.folder = folder
        self.log_path = log_path
        self.proc = None
        self.app = None
        self.window = None     # the main window's X id
        self.frame = None      # the main window's accessible
        self.extra_env = {}    # set over the session's environment, as a launcher may

    def start(self, wait=True):
        env = self.session.base_env()
        env.pop("AT_SPI_BUS_ADDRESS", None)
        env.update({
            "PATH": self.folder.bin + os.pathsep + env["PATH"],
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "ZELTA_E2E_OPEN_LOG": self.folder.open_log,
        })
        env.update(self.extra_env)
        self._log = open(self.log_path, "ab")
        self.proc = subprocess.Popen([self.folder.exe], cwd=self.folder.path, env=env,
                                     stdin=subprocess.DEVNULL, stdout=self._log,
                                     stderr=subprocess.STDOUT, start_new_session=True)
        if wait:
            self.wait_ready()
        return self

    def wait_ready(self, timeout=20.0):
        """Waits for the main window on screen and in the accessibility tree."""
        self.window = poll.until(self._main_window, timeout, "the main window to be mapped")
        self.app = a11y.application(self.proc.pid, timeout)
        self.frame = poll.until(self._main_frame, timeout, "the main window in the accessibility tree")
        # The start-up search has run once the count shows.
        poll.until(self.count_text, timeout, "the start-up search to show its count")
        return self

    def _main_window(self):
        if self.proc.poll() is not None:
            raise poll.Fatal("the program ended during start-up (exit %s)" % self.proc.returncode)
        for wid in x11.windows_of_pid(self.proc.pid):
            if x11.window_name(wid) == TITLE and x11.in_client_list(wid) and x11.map_state(wid) == "IsViewable":
                return wid
        return None

    def _main_frame(self):
        for w in a11y.children(a11y.fresh(self.app)):
            if a11y.name(w) == TITLE and a11y.role(w) not in DIALOG_ROLES:
                return w
        return None

    def tray_icon(self):
        """The docked tray icon's X window: the program's named window that
        is mapped inside another program's window, not managed as a client."""
        for wid in x11.windows_of_pid(self.proc.pid):
            if (x11.window_name(wid) == TITLE and not x11.in_client_list(wid)
                    and x11.map_state(wid) == "IsViewable" and x11.tree(wid)[0] != x11.root_window()):
                return wid
        return None

    # --- reading ---------------------------------------------------------------

    def control(self, role, name, timeout=5.0):
        return a11y.find(self.frame, role, name, timeout=timeout)

    def panel(self, title):
        return a11y.find(self.frame, Role.PANEL, title)

    def stop_boxes(self):
        """The two stop boxes, top one first."""
        boxes = sorted(a11y.find_all(a11y.fresh(self.frame), Role.COMBO_BOX),
                       key=lambda b: a11y.extents(b)[1])
        if len(boxes) != 2:
            raise AssertionError("expected two stop boxes, found %d" % len(boxes))
        return boxes

    def box(self, which):
        return self.stop_boxes()[which - 1]

    def box_edit(self, which):
        for child in a11y.children(a11y.fresh(self.box(which))):
            if a11y.role(child) in (Role.TEXT, Role.ENTRY):
                return a11y.fresh(child)
        raise AssertionError("stop box %d has no edit field" % which)

    def box_text(self, which):
        return a11y.text(self.box_edit(which))

    def box_highlight(self, which):
        """The highlighted part of a stop box's text, as (start, end), or None."""
        edit = self.box_edit(which)
        if a11y.Atspi.Text.get_n_selections(edit) < 1:
            return None
        sel = a11y.Atspi.Text.get_selection(edit, 0)
        return (sel.start_offset, sel.end_offset) if sel.end_offset > sel.start_offset else None

    def box_enabled(self, which):
        return a11y.has_state(a11y.fresh(self.box(which)), State.ENABLED)

    def box_entries(self, which):
        """Entries of a stop box's drop-down list, in order."""
        for child in a11y.children(a11y.fresh(self.box(which))):
            if a11y.role(child) == Role.LIST:
                return [a11y.name(i) for i in a11y.children(a11y.fresh(child))]
        raise AssertionError("stop box %d has no list" % which)

    def checked(self, name="По одной остановке"):
        return a11y.has_state(a11y.fresh(self.control(Role.CHECK_BOX, name)), State.CHECKED)

    def result_list(self):
        lists = [c for c in a11y.children(a11y.fresh(self.frame)) if a11y.role(c) == Role.LIST]
        if len(lists) != 1:
            raise AssertionError("expected one result list, found %d" % len(lists))
        return lists[0]

    def result_items(self):
        return a11y.children(a11y.fresh(self.result_list()))

    def results(self):
        return [a11y.name(i) for i in self.result_items()]

    def _value_after(self, panel_title, caption):
        """The label that follows a caption label in a frame: the value it introduces."""
        labels = [c for c in a11y.children(a11y.fresh(self.panel(panel_title))) if a11y.role(c) == Role.LABEL]
        names = [a11y.name(a11y.fresh(l)) for l in labels]
        if caption not in names or names.index(caption) + 1 >= len(labels):
            raise AssertionError("no value after %r in frame %r: %r" % (caption, panel_title, names))
        return _label_value(labels[names.index(caption) + 1])

    def count_text(self):
        """What "Маршрутов найдено:" says."""
        return self._value_after("Статистика", "Маршрутов найдено:")

    def total_text(self):
        """What "Всего в базе:" says."""
        return self._value_after("Статистика", "Всего в базе:")

    def route_labels(self):
        """The route code and the description in the "Результат" frame."""
        labels = sorted((c for c in a11y.children(a11y.fresh(self.panel("Результат")))
                         if a11y.role(c) in (Role.LABEL, Role.LINK)), key=lambda l: a11y.extents(l)[1])
        if len(labels) != 2:
            raise AssertionError("expected two labels in the result frame, found %d" % len(labels))
        return labels

    def route_shown(self):
        """(code, description) as the "Результат" frame shows them."""
        code, descr = self.route_labels()
        return _label_value(code), _label_value(descr)

    def joke(self):
        return a11y.text(a11y.fresh(a11y.find(self.panel("Анекдот"), Role.TEXT)))

    def wait_results(self, codes, count, timeout=5.0):
        """Waits for the result list and count the user should see."""
        def shown():
            return self.results() == list(codes) and self.count_text() == count
        try:
            poll.until(shown, timeout, "the results %r with count %r" % (list(codes), count))
        except poll.Timeout as error:
            raise AssertionError("%s; shown: %r, count %r" % (error, self.results(), self.count_text())) from None

    def dialogs(self):
        """The program's message boxes now showing."""
        return [w for w in a11y.children(a11y.fresh(self.app))
                if a11y.role(w) in DIALOG_ROLES and a11y.has_state(w, State.SHOWING)]

    def wait_dialog(self, title, timeout=5.0):
        def one():
            found = [d for d in self.dialogs() if a11y.name(d) == title]
            return found[0] if len(found) == 1 else None
        return poll.until(one, timeout, "a message box titled %r" % title)

    def dialog_text(self, dialog):
        labels = [l for l in a11y.find_all(a11y.fresh(dialog), Role.LABEL) if a11y.name(l)]
        if len(labels) != 1:
            raise AssertionError("expected one text in the message box, found %r" % [a11y.name(l) for l in labels])
        return a11y.name(labels[0])

    def dialog_buttons(self, dialog):
        return [a11y.name(b) for b in a11y.find_all(a11y.fresh(dialog), Role.PUSH_BUTTON)]

    # --- acting ------------------------------------------------------------------

    def click(self, role, name, button=1):
        self.click_acc(self.control(role, name), button)

    def click_acc(self, acc, button=1):
        """Clicks the middle of a control of the main window, once the
        window stands where the accessibility tree says it does."""
        self.wait_placed()
        x11.click_at(*a11y.centre(a11y.fresh(acc)), button=button)

    def wait_placed(self, timeout=5.0):
        def agree():
            return tuple(x11.geometry(self.window)) == tuple(a11y.extents(a11y.fresh(self.frame)))
        poll.until(agree, timeout, "the window's place on screen and in the accessibility tree to agree")

    def wait_exit(self, timeout=10.0):
        poll.until(lambda: self.proc.poll() is not None, timeout, "the program to end")
        return self.proc.returncode

    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def kill(self):
        if self.proc is not None and self.proc.poll() is None:
            try:
                os.killpg(self.proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.proc.wait(5)
        if self.proc is not None:
            # Whatever it started (the stand-in opener) ends with it.
            try:
                os.killpg(self.proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        if getattr(self, "_log", None):
            self._log.close()
            self._log = None


def _label_value(label):
    """The text a label shows: the program names each label by its text, an empty one as empty."""
    return a11y.name(a11y.fresh(label))
