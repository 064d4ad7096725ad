"""A StatusNotifier tray of our own, and what a desktop's tray asks of an item.

A scenario opens a Tray: a private session bus of its own with the watcher
and host of sni_watcher.py on it, started before any program. Programs
launched through it use that bus, the main session's X server, and the
main session's accessibility bus, which the watcher names to them.
The calls below are those a tray host makes: read the watcher's items, read
an item's properties, fetch its com.canonical.dbusmenu layout, send menu
events, activate it."""

import os
import tempfile
import sys
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

from . import desktop, poll  # noqa: E402
from .program import Program  # noqa: E402

WATCHER = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
ITEM_IFACE = "org.kde.StatusNotifierItem"
MENU_IFACE = "com.canonical.dbusmenu"
_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sni_watcher.py")


class Tray:
    """A private bus with a StatusNotifier watcher; stops all it started on leaving."""

    def __init__(self, ctx):
        self.ctx = ctx
        # Programs on this bus find the main session's accessibility bus through it.
        self.a11y_address = ctx.session.a11y_address
        # A folder of its own even when an earlier host of the session had the same id().
        self.root = tempfile.mkdtemp(prefix="sni-", dir=ctx.session.root)
        self.address = None
        self.conn = None
        self._bus = None
        self._watcher = None
        self._runs = 0

    def __enter__(self):
        try:
            self._start_bus()
            self.start_watcher()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.stop()

    def _spawn(self, name, argv, pass_fds=()):
        return desktop.Spawned(name, argv, self.ctx.session.base_env(),
                               os.path.join(self.ctx.artifacts, name + ".log"), pass_fds)

    def _start_bus(self):
        read_fd, write_fd = os.pipe()
        self._bus = self._spawn("sni-bus", [
            "dbus-daemon", "--session", "--nofork", "--nopidfile",
            "--address=unix:path=" + os.path.join(self.root, "bus"),
            "--print-address=%d" % write_fd], pass_fds=(write_fd,))
        os.close(write_fd)
        self.address = desktop._read_line(read_fd, 10.0, "the tray's bus did not report its address")
        os.close(read_fd)
        self.conn = Gio.DBusConnection.new_for_address_sync(
            self.address,
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)

    def start_watcher(self):
        """Starts the watcher and waits until it owns its name."""
        self._runs += 1
        argv = [sys.executable, _SCRIPT, self.address]
        if self.a11y_address:
            argv += ["--a11y-address", self.a11y_address]
        self._watcher = self._spawn("sni-watcher-%d" % self._runs, argv)
        poll.until(lambda: self.name_owned(WATCHER), 10.0, "the watcher to own its name")

    def stop_watcher(self):
        if self._watcher is not None:
            self._watcher.stop()
            self._watcher = None
        poll.until(lambda: not self.name_owned(WATCHER), 5.0, "the watcher's name to be released")

    def stop(self):
        if self._watcher is not None:
            self._watcher.stop()
            self._watcher = None
        if self.conn is not None:
            self.conn.close_sync(None)
            self.conn = None
        if self._bus is not None:
            self._bus.stop()
            self._bus = None

    # --- programs on this bus -------------------------------------------------

    def base_env(self):
        env = self.ctx.session.base_env()
        env["DBUS_SESSION_BUS_ADDRESS"] = self.address
        return env

    def launch(self, folder=None, wait=True, program_class=Program):
        folder = folder or self.ctx.folder()
        log = os.path.join(self.ctx.artifacts, "program-%d.log" % (len(self.ctx.programs) + 1))
        program = program_class(self, folder, log)
        self.ctx.programs.append(program)
        return program.start(wait)

    # --- what a tray host asks ------------------------------------------------

    def _call(self, dest, path, iface, method, args=None, reply=None, timeout_ms=5000):
        return self.conn.call_sync(dest, path, iface, method, args,
                                   GLib.VariantType(reply) if reply else None,
                                   Gio.DBusCallFlags.NO_AUTO_START, timeout_ms, None)

    def name_owned(self, name):
        return self._call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "NameHasOwner", GLib.Variant("(s)", (name,)), "(b)").unpack()[0]

    def _pid_of(self, name):
        try:
            return self._call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                              "GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)), "(u)").unpack()[0]
        except GLib.Error:
            return None

    def items(self):
        """The watcher's registered items, as (bus name, object path)."""
        value = self._call(WATCHER, WATCHER_PATH, "org.freedesktop.DBus.Properties", "Get",
                           GLib.Variant("(ss)", (WATCHER, "RegisteredStatusNotifierItems")), "(v)").unpack()[0]
        out = []
        for entry in value:
            slash = entry.find("/")
            out.append((entry[:slash], entry[slash:]) if slash > 0 else (entry, "/StatusNotifierItem"))
        return out

    def item_of(self, program, timeout=10.0):
        """The item the program registered with the watcher."""
        def find():
            for service, path in self.items():
                if self._pid_of(service) == program.proc.pid:
                    return Item(self, service, path)
            return None
        return poll.until(find, timeout, "the program's item to register with the watcher")


class Item:
    """One registered StatusNotifierItem, as the host talks to it."""

    def __init__(self, tray, service, path):
        self.tray = tray
        self.service = service
        self.path = path

    def props(self):
        reply = self.tray._call(self.service, self.path, "org.freedesktop.DBus.Properties", "GetAll",
                                GLib.Variant("(s)", (ITEM_IFACE,)), "(a{sv})")
        return reply.unpack()[0]

    def menu_path(self):
        return self.props()["Menu"]

    def menu(self):
        """The menu's top-level entries as (id, type, label), after AboutToShow as a host sends it."""
        path = self.menu_path()
        self.tray._call(self.service, path, MENU_IFACE, "AboutToShow", GLib.Variant("(i)", (0,)), "(b)")
        reply = self.tray._call(self.service, path, MENU_IFACE, "GetLayout",
                                GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))")
        _, (_, _, children) = reply.unpack()
        entries = []
        for child in children:
            ident, props, _ = child
            if not props.get("visible", True):
                continue
            entries.append((ident, props.get("type", "standard"), props.get("label", "")))
        return entries

    def _send(self, path, iface, method, args):
        """Sends a call without waiting: a modal box the call opens holds the reply back."""
        msg = Gio.DBusMessage.new_method_call(self.service, path, iface, method)
        msg.set_body(args)
        msg.set_flags(Gio.DBusMessageFlags.NO_REPLY_EXPECTED)
        self.tray.conn.send_message(msg, Gio.DBusSendMessageFlags.NONE)
        self.tray.conn.flush_sync(None)

    def click(self, label):
        """Sends the "clicked" event to the menu entry of that label."""
        ids = [ident for ident, kind, text in self.menu() if kind == "standard" and text == label]
        if len(ids) != 1:
            raise AssertionError("menu has no single entry %r: %r" % (label, self.menu()))
        self._send(self.menu_path(), MENU_IFACE, "Event",
                   GLib.Variant("(isvu)", (ids[0], "clicked", GLib.Variant("i", 0), int(time.time()) & 0xffffffff)))

    def activate(self, x=0, y=0):
        """A left click on the icon."""
        self._send(self.path, ITEM_IFACE, "Activate", GLib.Variant("(ii)", (x, y)))
