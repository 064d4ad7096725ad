"""A desktop panel on the X screen: a dock window whose _NET_WM_STRUT_PARTIAL takes a band of the
screen, so that the window manager's work area (_NET_WORKAREA) shrinks, as under a taskbar."""

import contextlib
import ctypes
import os
import re

from . import poll, x11

_LONG4 = ctypes.c_long * 4
_LONG12 = ctypes.c_long * 12


def _xlib():
    lib = ctypes.cdll.LoadLibrary("libX11.so.6")
    lib.XOpenDisplay.restype = ctypes.c_void_p
    lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    lib.XDefaultRootWindow.restype = ctypes.c_ulong
    lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    lib.XCreateSimpleWindow.restype = ctypes.c_ulong
    lib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                        ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                        ctypes.c_ulong]
    lib.XInternAtom.restype = ctypes.c_ulong
    lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    lib.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong,
                                    ctypes.c_int, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
    for name in ("XMapWindow", "XDestroyWindow"):
        getattr(lib, name).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    lib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return lib


def work_area():
    """The window manager's work area of the first desktop: x, y, width, height."""
    found = re.findall(r"-?\d+", x11.root_property("_NET_WORKAREA").split("=", 1)[-1])
    return tuple(int(n) for n in found[:4]) if len(found) >= 4 else None


@contextlib.contextmanager
def dock(screen_width, screen_height, top=0, bottom=0):
    """A panel along the top or the bottom edge, top or bottom pixels tall, for the with-block;
    yields the work area the window manager then gives."""
    lib = _xlib()
    dpy = lib.XOpenDisplay(os.environ["DISPLAY"].encode())
    if not dpy:
        raise RuntimeError("cannot open display %s" % os.environ["DISPLAY"])
    before = work_area()
    height = top or bottom
    y = 0 if top else screen_height - bottom
    win = lib.XCreateSimpleWindow(dpy, lib.XDefaultRootWindow(dpy), 0, y, screen_width, height, 0, 0, 0x303030)
    try:
        def atom(name):
            return lib.XInternAtom(dpy, name, 0)
        cardinal, atom_type = atom(b"CARDINAL"), atom(b"ATOM")
        kind = (ctypes.c_long * 1)(atom(b"_NET_WM_WINDOW_TYPE_DOCK"))
        lib.XChangeProperty(dpy, win, atom(b"_NET_WM_WINDOW_TYPE"), atom_type, 32, 0, kind, 1)
        strut = _LONG4(0, 0, top, bottom)
        lib.XChangeProperty(dpy, win, atom(b"_NET_WM_STRUT"), cardinal, 32, 0, strut, 4)
        partial = _LONG12(0, 0, top, bottom, 0, 0, 0, 0, 0, screen_width - 1 if top else 0,
                          0, screen_width - 1 if bottom else 0)
        lib.XChangeProperty(dpy, win, atom(b"_NET_WM_STRUT_PARTIAL"), cardinal, 32, 0, partial, 12)
        lib.XMapWindow(dpy, win)
        lib.XSync(dpy, 0)
        def shrunk():
            area = work_area()
            return area if area and area != before else None
        area = poll.until(shrunk, 10.0, "the work area to shrink under the panel")
        yield area
    finally:
        lib.XDestroyWindow(dpy, win)
        lib.XSync(dpy, 0)
        lib.XCloseDisplay(dpy)
        poll.until(lambda: work_area() == before, 10.0, "the work area to come back")
