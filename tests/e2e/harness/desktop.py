"""A private desktop session: X server, session bus, accessibility bus,
window manager and tray host, and a screen reader where asked, each started here and stopped here."""

import os
import shutil
import signal
import subprocess
import tempfile
import time
import uuid

from . import poll
from . import x11

AT_SPI_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
SYSTEM_OPENBOX_RC = "/etc/xdg/openbox/rc.xml"

# Every process started here carries this variable, so teardown can find the
# ones that left their process group (bus-activated services do).
MARK_VARIABLE = "ZELTA_E2E_SESSION"


class Spawned:
    """A process started by the session, in a process group of its own."""

    def __init__(self, name, argv, env, log_path, pass_fds=()):
        self.name = name
        self.log_path = log_path
        self._log = open(log_path, "ab")
        self.proc = subprocess.Popen(
            argv, env=env, stdin=subprocess.DEVNULL, stdout=self._log,
            stderr=subprocess.STDOUT, start_new_session=True, pass_fds=pass_fds)

    @property
    def pid(self):
        return self.proc.pid

    def running(self):
        return self.proc.poll() is None

    def stop(self, timeout=5.0):
        """Ends the process and whatever it left in its own group."""
        if self.proc.poll() is None:
            _signal_group(self.proc.pid, signal.SIGTERM)
            try:
                self.proc.wait(timeout)
            except subprocess.TimeoutExpired:
                _signal_group(self.proc.pid, signal.SIGKILL)
                self.proc.wait(timeout)
        # Helpers of a process that already ended may still hold the group.
        _signal_group(self.proc.pid, signal.SIGKILL)
        self._log.close()


def _signal_group(pgid, sig):
    try:
        os.killpg(pgid, sig)
    except (ProcessLookupError, PermissionError):
        pass


def _marked_pids(mark):
    """Pids of processes whose environment carries this session's mark."""
    wanted = ("%s=%s" % (MARK_VARIABLE, mark)).encode()
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            with open("/proc/%s/environ" % entry, "rb") as f:
                if wanted in f.read().split(b"\0"):
                    found.append(int(entry))
        except OSError:
            continue
    return found


class Session:
    """Xvfb + D-Bus session bus + AT-SPI bus and registry + openbox + trayer."""

    def __init__(self, log_dir, width=1280, height=1024, xvfb_args=(), env=None, screen_reader=False,
                 tray_width=None):
        self.log_dir = log_dir
        # None: the tray grows with its icons; a number of pixels: a tray of that fixed width.
        self.tray_width = tray_width
        self.width = width
        self.height = height
        self.xvfb_args = list(xvfb_args)
        self.env = dict(env or {})  # what this kind of desktop sets for all its processes
        self.screen_reader = screen_reader
        self.reader = None  # Orca's utterances (harness/screen_reader.py), in a session with a screen reader
        self.mark = uuid.uuid4().hex
        self.root = tempfile.mkdtemp(prefix="zelta-e2e-session-")
        self.runtime_dir = os.path.join(self.root, "run")
        self.home = os.path.join(self.root, "home")
        os.makedirs(self.runtime_dir, mode=0o700)
        os.makedirs(self.home)
        self.display = None
        self.bus_address = None
        self.a11y_address = None
        self.xvfb = self.bus = self.a11y = self.wm = self.tray = None
        self._spawned = []

    # The environment every process of the session, the program included, gets:
    # nothing of the outer desktop, so no desktop environment is detected.
    def base_env(self):
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.home,
            "XDG_RUNTIME_DIR": self.runtime_dir,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            MARK_VARIABLE: self.mark,
        }
        env.update(self.env)
        if self.display is not None:
            env["DISPLAY"] = self.display
        if self.bus_address is not None:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        return env

    def spawn(self, name, argv, env=None, pass_fds=()):
        proc = Spawned(name, argv, env or self.base_env(),
                       os.path.join(self.log_dir, name + ".log"), pass_fds)
        self._spawned.append(proc)
        return proc

    def start(self):
        try:
            self._start_x()
            self._start_bus()
            self._start_a11y()
            self._start_wm()
            self.start_tray()
            if self.screen_reader:
                from . import screen_reader
                self.reader = screen_reader.start(self)
        except BaseException:
            self.stop()
            raise

    def _start_x(self):
        read_fd, write_fd = os.pipe()
        self.xvfb = self.spawn("xvfb", [
            "Xvfb", "-displayfd", str(write_fd), "-screen", "0",
            "%dx%dx24" % (self.width, self.height), "-nolisten", "tcp",
            "-noreset"] + self.xvfb_args, pass_fds=(write_fd,))
        os.close(write_fd)
        number = _read_line(read_fd, 10.0, "Xvfb did not report its display")
        os.close(read_fd)
        self.display = ":" + number
        # The runner's own X tools work on this display from now on.
        os.environ["DISPLAY"] = self.display

    def _start_bus(self):
        read_fd, write_fd = os.pipe()
        self.bus = self.spawn("dbus-session", [
            "dbus-daemon", "--session", "--nofork", "--nopidfile",
            "--address=unix:path=" + os.path.join(self.runtime_dir, "bus"),
            "--print-address=%d" % write_fd], pass_fds=(write_fd,))
        os.close(write_fd)
        self.bus_address = _read_line(read_fd, 10.0, "dbus-daemon did not report its address")
        os.close(read_fd)

    def _start_a11y(self):
        self.a11y = self.spawn("at-spi-bus", [AT_SPI_LAUNCHER, "--launch-immediately"])

        def address():
            out = subprocess.run(
                ["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus",
                 "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                env=self.base_env(), capture_output=True, text=True, timeout=5)
            text = out.stdout.strip()
            return text if out.returncode == 0 and text.startswith("unix:") else None

        self.a11y_address = poll.until(address, 10.0, "the accessibility bus to come up")

    def _start_wm(self):
        rc = os.path.join(self.root, "openbox-rc.xml")
        with open(SYSTEM_OPENBOX_RC, encoding="utf-8") as f:
            text = f.read()
        # A fixed title-bar layout, so the minimize and close buttons are the
        # two rightmost buttons whatever the window allows.
        start = text.index("<titleLayout>")
        end = text.index("</titleLayout>")
        text = text[:start] + "<titleLayout>NLIC" + text[end:]
        with open(rc, "w", encoding="utf-8") as f:
            f.write(text)
        self.wm = self.spawn("openbox", ["openbox", "--config-file", rc, "--sm-disable"])
        poll.until(lambda: x11.root_property("_NET_SUPPORTING_WM_CHECK"), 10.0,
                   "openbox to manage the screen")

    def start_tray(self):
        """Starts the tray host and waits until it owns the tray selection."""
        if self.tray is not None and self.tray.running():
            return
        width = ["--widthtype", "request"] if self.tray_width is None else \
            ["--widthtype", "pixel", "--width", str(self.tray_width)]
        self.tray = self.spawn("trayer", [
            "trayer", "--edge", "bottom", "--align", "right"] + width + [
            "--height", "32", "--SetDockType", "true", "--SetPartialStrut", "false",
            "--transparent", "false", "--expand", "false"])
        poll.until(x11.tray_owner, 10.0, "the tray host to own the tray selection")

    def stop_tray(self):
        if self.tray is not None:
            self.tray.stop()
            self._spawned.remove(self.tray)
            self.tray = None
        poll.until(lambda: not x11.tray_owner(), 5.0, "the tray selection to be released")

    def stop(self):
        # Our own X connection goes first: Xlib ends the process when its server vanishes.
        x11.close_display()
        for proc in reversed(self._spawned):
            proc.stop()
        self._spawned.clear()
        # Bus-activated helpers (the registry) can sit outside every group we made.
        for pid in _marked_pids(self.mark):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        shutil.rmtree(self.root, ignore_errors=True)

    def leftovers(self):
        return _marked_pids(self.mark)


def _read_line(fd, timeout, what):
    deadline = time.monotonic() + timeout
    data = b""
    os.set_blocking(fd, False)
    while b"\n" not in data:
        if time.monotonic() > deadline:
            raise RuntimeError(what)
        try:
            chunk = os.read(fd, 4096)
        except BlockingIOError:
            time.sleep(0.02)
            continue
        if not chunk:
            raise RuntimeError(what)
        data += chunk
    return data.decode().strip()
