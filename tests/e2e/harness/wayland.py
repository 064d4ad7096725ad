"""A private Wayland session: a headless weston of its own, and the program
run natively on it.

weston has no input injection, so the program is driven through the
accessibility tree (button actions, editable text) and read back from it;
on Wayland its extents are relative to the window. What the compositor
sees (the window's title, app id, place, size and opaque area) comes from
weston's scene-graph debug stream, and the picture from weston-screenshooter;
both need --debug, and the pixman renderer is the one that runs headless."""

import glob
import os
import re
import shutil
import subprocess
import tempfile

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

from . import a11y, desktop, poll  # noqa: E402
from .a11y import Role  # noqa: E402
from .program import Program, TITLE  # noqa: E402

WIDTH, HEIGHT = 1024, 768


class Compositor:
    """weston, headless, with its own XDG_RUNTIME_DIR; stops all it started on leaving."""

    def __init__(self, ctx):
        self.ctx = ctx
        self.root = tempfile.mkdtemp(prefix="zelta-e2e-wayland-")
        self.runtime_dir = os.path.join(self.root, "run")
        os.makedirs(self.runtime_dir, mode=0o700)
        self.socket = "zelta-e2e-%d" % os.getpid()
        self._weston = None

    def __enter__(self):
        env = self.env(self.ctx.session.base_env())
        env.pop("WAYLAND_DISPLAY")
        # No panel, which would stand over the title bar of a window placed at the
        # top, and no animations, so a picture shows the window in its own colours.
        config = os.path.join(self.root, "weston.ini")
        with open(config, "w", encoding="utf-8") as f:
            f.write("[core]\nidle-time=0\n\n[shell]\npanel-position=none\nlocking=false\n"
                    "animation=none\nclose-animation=none\nstartup-animation=none\nfocus-animation=none\n")
        self._weston = desktop.Spawned("weston", [
            "weston", "--backend=headless-backend.so", "--use-pixman", "--debug",
            "--socket=" + self.socket, "--width=%d" % WIDTH, "--height=%d" % HEIGHT,
            "--config=" + config], env, os.path.join(self.ctx.artifacts, "weston.log"))
        try:
            poll.until(self._up, 10.0, "weston to take its socket")
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.stop()

    def stop(self):
        # Its clients first, so none reports a broken connection.
        for program in self.ctx.programs:
            if getattr(program, "compositor", None) is self:
                program.kill()
        if self._weston is not None:
            self._weston.stop()
            self._weston = None
        shutil.rmtree(self.root, ignore_errors=True)

    def _up(self):
        if not self._weston.running():
            raise poll.Fatal("weston ended during start-up")
        return self.toplevels() is not None

    def env(self, base):
        """A Wayland client's environment: no X display to fall back to."""
        env = dict(base)
        env.pop("DISPLAY", None)
        env.update({"XDG_RUNTIME_DIR": self.runtime_dir, "WAYLAND_DISPLAY": self.socket})
        return env

    def _tool(self, argv, cwd=None, timeout=10):
        return subprocess.run(argv, env=self.env(self.ctx.session.base_env()), cwd=cwd,
                              capture_output=True, text=True, timeout=timeout)

    def toplevels(self):
        """The compositor's top-level windows: dicts of pid, title, app_id,
        the view's place (x0, y0, x1, y1) and its opaque area; None when
        weston does not answer yet."""
        try:
            out = self._tool(["weston-debug", "scene-graph"], timeout=3)
        except subprocess.TimeoutExpired as error:
            out = error
        text = out.stdout if isinstance(out.stdout, str) else (out.stdout or b"").decode("utf-8", "replace")
        if "Weston scene graph" not in text:
            return None
        found = []
        view = re.compile(r"role xdg_toplevel, PID (\d+), surface ID \d+, top-level window '(.*)' of (\S*), ")
        box = r"\((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)"
        for block in text.split("View ")[1:]:
            m = view.search(block)
            if not m:
                continue
            place = re.search(r"position: " + box, block)
            opaque = re.search(r"opaque: " + box, block)
            found.append({
                "pid": int(m.group(1)), "title": m.group(2), "app_id": m.group(3),
                "place": tuple(map(int, place.groups())) if place else None,
                "opaque": tuple(map(int, opaque.groups())) if opaque else None,
            })
        return found

    def windows_of(self, pid):
        return [w for w in self.toplevels() or [] if w["pid"] == pid]

    def screenshot(self):
        """The output as (width, height, rgb bytes), taken by weston-screenshooter."""
        from PIL import Image
        folder = tempfile.mkdtemp(dir=self.root)
        out = self._tool(["weston-screenshooter"], cwd=folder)
        shots = glob.glob(os.path.join(folder, "*.png"))
        if out.returncode != 0 or not shots:
            raise AssertionError("weston-screenshooter failed (%d): %s" % (out.returncode, out.stderr.strip()))
        image = Image.open(shots[0]).convert("RGB")
        shutil.copy(shots[0], os.path.join(self.ctx.artifacts, "wayland-screen.png"))
        shutil.rmtree(folder, ignore_errors=True)
        return image


class WaylandProgram(Program):
    """The program run natively on the compositor; its stderr is kept apart."""

    def __init__(self, session, folder, log_path, compositor):
        super().__init__(session, folder, log_path)
        self.compositor = compositor
        self.err_path = log_path[:-len(".log")] + ".stderr"

    def start(self, wait=True):
        env = self.compositor.env(self.session.base_env())
        env.update({
            "PATH": self.folder.bin + os.pathsep + env["PATH"],
            "QT_QPA_PLATFORM": "wayland",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "ZELTA_E2E_OPEN_LOG": self.folder.open_log,
        })
        self._log = open(self.log_path, "ab")
        self._err = open(self.err_path, "ab")
        self.proc = subprocess.Popen([self.folder.exe], cwd=self.folder.path, env=env,
                                     stdin=subprocess.DEVNULL, stdout=self._log,
                                     stderr=self._err, start_new_session=True)
        if wait:
            self.wait_ready()
        return self

    def wait_ready(self, timeout=20.0):
        def mapped():
            if self.proc.poll() is not None:
                raise poll.Fatal("the program ended during start-up (exit %s)" % self.proc.returncode)
            return self.compositor.windows_of(self.proc.pid)
        poll.until(mapped, timeout, "the compositor to show the main window")
        self.app = a11y.application(self.proc.pid, timeout)
        self.frame = poll.until(self._main_frame, timeout, "the main window in the accessibility tree")
        poll.until(self.count_text, timeout, "the start-up search to show its count")
        return self

    def stderr(self):
        self._err.flush()
        with open(self.err_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def tray_icon(self):
        return None

    # --- acting through the accessibility tree ---------------------------------

    def click_acc(self, acc, button=1):
        do_action(acc, "Press" if a11y.role(acc) == Role.PUSH_BUTTON else None)

    def set_box_text(self, which, text):
        edit = self.box_edit(which)
        if not Atspi.EditableText.set_text_contents(edit, text):
            raise AssertionError("stop box %d took no text" % which)

    def kill(self):
        super().kill()
        if getattr(self, "_err", None):
            self._err.close()
            self._err = None


def do_action(acc, wanted=None):
    """Runs the accessible's action of that name (or its first one)."""
    acc = a11y.fresh(acc)
    count = Atspi.Action.get_n_actions(acc)
    names = [Atspi.Action.get_action_name(acc, i) for i in range(count)]
    index = names.index(wanted) if wanted in names else (0 if names and wanted is None else -1)
    if index < 0:
        raise AssertionError("%s %r has no action %r: %r" % (a11y.role_name(acc), a11y.name(acc), wanted, names))
    try:
        Atspi.Action.do_action(acc, index)
    except GLib.Error as error:
        # A modal box the action opens holds the reply back; the action has run.
        if "Timeout" not in str(error) and "NoReply" not in str(error):
            raise


def dialog_button(p, box, caption):
    buttons = [b for b in a11y.find_all(a11y.fresh(box), Role.PUSH_BUTTON) if a11y.name(b) == caption]
    if len(buttons) != 1:
        raise AssertionError("message box has no single %r button: %r" % (caption, p.dialog_buttons(box)))
    return buttons[0]


__all__ = ["Compositor", "WaylandProgram", "do_action", "dialog_button", "TITLE"]
