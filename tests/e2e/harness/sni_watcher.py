#!/usr/bin/python3
"""A StatusNotifier watcher with a host, as a desktop's tray runs them: owns
org.kde.StatusNotifierWatcher on the bus it is given, keeps the list of
registered items and drops an item when its owner leaves the bus.

    sni_watcher.py BUS_ADDRESS [--a11y-address ADDRESS]

With --a11y-address it also answers org.a11y.Bus on that bus, so programs
on it find the accessibility bus as they would on a desktop."""

import argparse
import os
import signal
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

WATCHER = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
ITEM_PATH = "/StatusNotifierItem"

WATCHER_XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
    <signal name="StatusNotifierHostUnregistered"/>
  </interface>
</node>"""

A11Y_XML = """
<node>
  <interface name="org.a11y.Bus">
    <method name="GetAddress"><arg type="s" direction="out"/></method>
  </interface>
  <interface name="org.a11y.Status">
    <property name="IsEnabled" type="b" access="read"/>
    <property name="ScreenReaderEnabled" type="b" access="read"/>
  </interface>
</node>"""


class Watcher:
    def __init__(self, conn):
        self.conn = conn
        self.items = []        # "service/path" of each registered item, in order
        self._watches = {}     # item -> name watch id

    def call(self, conn, sender, path, iface, method, params, invocation):
        if method == "RegisterStatusNotifierItem":
            arg = params.unpack()[0]
            # Items name either their bus name or their object path.
            service, obj = (sender, arg) if arg.startswith("/") else (arg, ITEM_PATH)
            entry = service + obj
            if entry not in self.items:
                self.items.append(entry)
                self._watches[entry] = Gio.bus_watch_name_on_connection(
                    conn, service, Gio.BusNameWatcherFlags.NONE, None,
                    lambda c, name, e=entry: self._vanished(e))
                self._emit("StatusNotifierItemRegistered", entry)
            print("item registered: %s" % entry, flush=True)
            invocation.return_value(None)
        elif method == "RegisterStatusNotifierHost":
            invocation.return_value(None)
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)

    def get(self, conn, sender, path, iface, prop):
        if prop == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", self.items)
        if prop == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", True)
        if prop == "ProtocolVersion":
            return GLib.Variant("i", 0)
        return None

    def _vanished(self, entry):
        if entry in self.items:
            self.items.remove(entry)
            Gio.bus_unwatch_name(self._watches.pop(entry))
            self._emit("StatusNotifierItemUnregistered", entry)
            print("item gone: %s" % entry, flush=True)

    def _emit(self, signal_name, entry):
        self.conn.emit_signal(None, WATCHER_PATH, WATCHER, signal_name, GLib.Variant("(s)", (entry,)))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("bus")
    parser.add_argument("--a11y-address")
    args = parser.parse_args()

    conn = Gio.DBusConnection.new_for_address_sync(
        args.bus, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)
    loop = GLib.MainLoop()
    watcher = Watcher(conn)
    iface = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML).interfaces[0]
    conn.register_object(WATCHER_PATH, iface, watcher.call, watcher.get, None)
    names = [WATCHER, "org.kde.StatusNotifierHost-%d" % os.getpid()]

    if args.a11y_address:
        node = Gio.DBusNodeInfo.new_for_xml(A11Y_XML)

        def a11y_call(c, sender, path, iface_name, method, params, invocation):
            invocation.return_value(GLib.Variant("(s)", (args.a11y_address,)))

        def a11y_get(c, sender, path, iface_name, prop):
            return GLib.Variant("b", True)

        for info in node.interfaces:
            conn.register_object("/org/a11y/bus", info, a11y_call, a11y_get, None)
        names.append("org.a11y.Bus")

    def own(name):
        reply = conn.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                               "RequestName", GLib.Variant("(su)", (name, 4)), GLib.VariantType("(u)"),
                               Gio.DBusCallFlags.NONE, -1, None)
        if reply.unpack()[0] != 1:
            sys.exit("could not own %s" % name)

    for name in names:
        own(name)
    conn.emit_signal(None, WATCHER_PATH, WATCHER, "StatusNotifierHostRegistered", None)
    print("watcher up: %s" % " ".join(names), flush=True)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    loop.run()


if __name__ == "__main__":
    main()
