"""The X side: windows, window-manager state, the pointer and keyboard (via
xdotool), and screenshots (via xwd, and the screen's own pixels through Xlib)."""

import ctypes
import os
import re
import struct
import subprocess
import time
import zlib

from . import poll

_xlib = None
_display = None


def _dpy():
    """Our own Xlib connection, only for what no command-line tool tells."""
    global _xlib, _display
    if _display is None:
        _xlib = ctypes.cdll.LoadLibrary("libX11.so.6")
        _xlib.XOpenDisplay.restype = ctypes.c_void_p
        _xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        _xlib.XInternAtom.restype = ctypes.c_ulong
        _xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        _xlib.XGetSelectionOwner.restype = ctypes.c_ulong
        _xlib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        _xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        _xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        _display = _xlib.XOpenDisplay(os.environ["DISPLAY"].encode())
        if not _display:
            raise RuntimeError("cannot open display %s" % os.environ["DISPLAY"])
    return _display


def close_display():
    global _display
    if _display is not None:
        _xlib.XCloseDisplay(_display)
        _display = None


def tray_owner():
    """Window owning the XEmbed tray selection of screen 0, or 0."""
    dpy = _dpy()
    _xlib.XSync(dpy, 0)
    atom = _xlib.XInternAtom(dpy, b"_NET_SYSTEM_TRAY_S0", 0)
    return _xlib.XGetSelectionOwner(dpy, atom)


def run(argv, check=True, timeout=10):
    out = subprocess.run(argv, capture_output=True, text=True, timeout=timeout)
    if check and out.returncode != 0:
        raise RuntimeError("%s failed (%d): %s" % (" ".join(argv), out.returncode, out.stderr.strip()))
    return out.stdout


def root_property(name):
    out = run(["xprop", "-root", name], check=False)
    return "" if "not found" in out or "no such atom" in out else out.strip()


# --- windows -----------------------------------------------------------------

def windows_of_pid(pid):
    out = run(["xdotool", "search", "--all", "--pid", str(pid)], check=False)
    return [int(w) for w in out.split()]


def window_name(wid):
    out = run(["xprop", "-id", str(wid), "_NET_WM_NAME"], check=False)
    m = re.search(r'= "(.*)"$', out.strip())
    return m.group(1) if m else None


def wm_state(wid):
    """ICCCM state the window manager gives the window: "Normal", "Iconic",
    "Withdrawn", or None when the property is absent."""
    out = run(["xprop", "-id", str(wid), "WM_STATE"], check=False)
    m = re.search(r"window state:\s*(\w+)", out)
    return m.group(1) if m else None


def net_wm_state(wid):
    out = run(["xprop", "-id", str(wid), "_NET_WM_STATE"], check=False)
    return set(re.findall(r"_NET_WM_STATE_\w+", out))


def in_client_list(wid):
    out = run(["xprop", "-root", "_NET_CLIENT_LIST"], check=False)
    return wid in [int(w, 16) for w in re.findall(r"0x[0-9a-f]+", out)]


def map_state(wid):
    out = run(["xwininfo", "-id", str(wid)], check=False)
    m = re.search(r"Map State:\s*(\w+)", out)
    return m.group(1) if m else None


def geometry(wid):
    """Absolute x, y and width, height of a window."""
    out = run(["xwininfo", "-id", str(wid)])
    def num(label):
        return int(re.search(label + r":\s*(-?\d+)", out).group(1))
    return (num("Absolute upper-left X"), num("Absolute upper-left Y"), num("Width"), num("Height"))


_CHILD = re.compile(r"^\s+(0x[0-9a-f]+) .*\)\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s+\+(-?\d+)\+(-?\d+)\s*$")


def tree(wid):
    """Parent and direct children (id, w, h, abs x, abs y) of a window."""
    out = run(["xwininfo", "-children", "-id", str(wid)])
    parent = int(re.search(r"Parent window id: (0x[0-9a-f]+)", out).group(1), 16)
    children = []
    for line in out.splitlines():
        m = _CHILD.match(line)
        if m:
            children.append((int(m.group(1), 16), int(m.group(2)), int(m.group(3)),
                             int(m.group(6)), int(m.group(7))))
    return parent, children


_root = None


def root_window():
    global _root
    if _root is None:
        _root = int(re.search(r"Window id: (0x[0-9a-f]+)", run(["xwininfo", "-root"])).group(1), 16)
    return _root


def frame_of(wid):
    """The window manager's frame around a client window."""
    root = root_window()
    current = wid
    while True:
        parent, _ = tree(current)
        if parent == root or parent == 0:
            return current
        current = parent


def title_buttons(wid):
    """Centres of the title bar's visible buttons, left to right.

    The title bar is the frame's child above the client that holds the button
    windows; buttons are its visible square children."""
    cx, cy, cw, _ = geometry(wid)
    _, parts = tree(frame_of(wid))
    bars = [p for p in parts if p[4] < cy and p[1] >= cw - 4 and p[2] >= 10]
    for bar in bars:
        _, kids = tree(bar[0])
        squares = [k for k in kids if k[1] == k[2] and k[1] >= 8 and map_state(k[0]) == "IsViewable"]
        if len(squares) >= 2:
            squares.sort(key=lambda k: k[3])
            return [(k[3] + k[1] // 2, k[4] + k[2] // 2) for k in squares]
    raise AssertionError("no title bar with buttons found around window %#x" % wid)


# --- input ---------------------------------------------------------------------

def pointer_at():
    out = run(["xdotool", "getmouselocation", "--shell"])
    values = dict(line.split("=", 1) for line in out.split())
    return int(values["X"]), int(values["Y"])


# A person leaves a moment between one action and the next; input sent
# faster than any hand can (a key, a click and a right click within a few
# milliseconds) trips races no user meets.
_PACE = 0.12
_last_input = 0.0


def _pace():
    global _last_input
    wait = _last_input + _PACE - time.monotonic()
    if wait > 0:
        poll.idle(wait)


def _done():
    global _last_input
    _last_input = time.monotonic()


def pointer_to(x, y):
    """Moves the pointer and waits until the server has it there.

    (xdotool's own --sync waits forever when the pointer is already there.)"""
    x, y = int(x), int(y)
    if pointer_at() == (x, y):
        return
    run(["xdotool", "mousemove", str(x), str(y)])
    poll.until(lambda: pointer_at() == (x, y), 5.0, "the pointer to reach %d, %d" % (x, y))


def click_at(x, y, button=1, repeat=1):
    """Clicks as a hand does: the button is held a moment, not pressed and
    released in the same instant."""
    pointer_to(x, y)
    _pace()
    for i in range(repeat):
        if i:
            time.sleep(0.08)
        run(["xdotool", "mousedown", str(button)])
        time.sleep(0.1)
        run(["xdotool", "mouseup", str(button)])
    _done()


def key(*names):
    _pace()
    run(["xdotool", "key", "--delay", "40"] + list(names))
    _done()


_LAYOUT_READY = False
_bound = {}


def setup_keyboard():
    """Loads the us and ru layouts, so Cyrillic letters have keys of their own."""
    global _LAYOUT_READY
    run(["setxkbmap", "-layout", "us,ru"])
    _LAYOUT_READY = True


def _keymap_keysyms():
    out = run(["xmodmap", "-pke"])
    used, free = set(), []
    for line in out.splitlines():
        m = re.match(r"keycode\s+(\d+) =(.*)$", line)
        if not m:
            continue
        syms = m.group(2).split()
        if syms:
            used.update(syms)
        else:
            free.append(int(m.group(1)))
    return used, free


def type_text(text):
    """Types text as keystrokes; characters the layouts lack get a spare key first."""
    if not _LAYOUT_READY:
        setup_keyboard()
    used, free = _keymap_keysyms()
    for ch in set(text):
        if ch in _bound or ch.isascii() and ch.isprintable() or ch == "\n":
            continue
        if _has_key(ch, used):
            continue
        sym = "U%04X" % ord(ch)
        if not free:
            raise RuntimeError("no free keycode to bind %r" % ch)
        code = free.pop()
        run(["xmodmap", "-e", "keycode %d = %s %s" % (code, sym, sym)])
        _bound[ch] = code
    _pace()
    run(["xdotool", "type", "--delay", "60", text])
    _done()


def _has_key(ch, used):
    """Whether some key of the loaded layouts gives the character."""
    return _CYRILLIC_NAMES.get(ch, "U%04X" % ord(ch)) in used


# Cyrillic keysyms by the names the ru layout gives them.

_CYRILLIC_NAMES = {}


def _load_cyrillic_names():
    lower = "абвгдежзийклмнопрстуфхцчшщъыьэюяё"
    names = ["a", "be", "ve", "ghe", "de", "ie", "zhe", "ze", "i", "shorti", "ka", "el", "em",
             "en", "o", "pe", "er", "es", "te", "u", "ef", "ha", "tse", "che", "sha", "shcha",
             "hardsign", "yeru", "softsign", "e", "yu", "ya", "io"]
    for ch, name in zip(lower, names):
        _CYRILLIC_NAMES[ch] = "Cyrillic_" + name
        _CYRILLIC_NAMES[ch.upper()] = "Cyrillic_" + name.upper()


_load_cyrillic_names()


# --- screenshots -----------------------------------------------------------------

class Image:
    """A screenshot in xwd's own pixel layout; pixels are decoded on demand."""

    def __init__(self, width, height, pixels, bytes_per_line, bytes_per_pixel, order, masks, origin=(0, 0)):
        self.width = width
        self.height = height
        self.origin = origin  # screen position of the image's top-left pixel
        self._pixels = pixels
        self._bpl = bytes_per_line
        self._order = order
        self._bytes = bytes_per_pixel
        self._masks = [(m, (m & -m).bit_length() - 1) for m in masks]

    def pixel(self, x, y):
        """Colour (r, g, b) at screen position x, y."""
        x -= self.origin[0]
        y -= self.origin[1]
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise IndexError("pixel %d, %d lies outside the screenshot" % (x + self.origin[0], y + self.origin[1]))
        start = y * self._bpl + x * self._bytes
        v = int.from_bytes(self._pixels[start:start + self._bytes], "little" if self._order == "<" else "big")
        return tuple((v & m) >> s for m, s in self._masks)

    def region(self, x, y, w, h):
        """Colours of a screen rectangle, clipped to the image."""
        ox, oy = self.origin
        return [self.pixel(xx, yy)
                for yy in range(max(oy, y), min(oy + self.height, y + h))
                for xx in range(max(ox, x), min(ox + self.width, x + w))]

    def save_png(self, path):
        ox, oy = self.origin
        rows = []
        for y in range(self.height):
            row = bytearray(b"\0")
            for x in range(self.width):
                row.extend(self.pixel(ox + x, oy + y))
            rows.append(bytes(row))
        raw = b"".join(rows)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
            f.write(chunk(b"IEND", b""))


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


def screen_pixels(x, y, width, height):
    """A rectangle of the screen as it is shown, read straight from the root window. xwd -root
    rebuilds its picture window by window, and shows a window that lies wholly over another
    top-level black (a dialog inside its main window, a drop-down list); this does not."""
    dpy = _dpy()
    _xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    _xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    _xlib.XGetImage.restype = ctypes.POINTER(_XImage)
    _xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    _xlib.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
    _xlib.XSync(dpy, 0)
    z_pixmap, all_planes = 2, 0xFFFFFFFF
    image = _xlib.XGetImage(dpy, _xlib.XDefaultRootWindow(dpy), x, y, width, height, all_planes, z_pixmap)
    if not image:
        raise RuntimeError("cannot read the screen at %d, %d, %d x %d" % (x, y, width, height))
    try:
        im = image.contents
        if im.bits_per_pixel not in (24, 32):
            raise RuntimeError("unexpected screen image: %d bits per pixel" % im.bits_per_pixel)
        pixels = ctypes.string_at(im.data, im.bytes_per_line * im.height)
        return Image(im.width, im.height, pixels, im.bytes_per_line, im.bits_per_pixel // 8,
                     "<" if im.byte_order == 0 else ">", (im.red_mask, im.green_mask, im.blue_mask), (x, y))
    finally:
        _xlib.XDestroyImage(image)


def screenshot(wid=None):
    """The screen, or one window with its position, read through xwd."""
    argv = ["xwd", "-silent"] + (["-id", str(wid)] if wid else ["-root"])
    data = subprocess.run(argv, capture_output=True, timeout=20, check=True).stdout
    fields = struct.unpack(">25I", data[:100])
    header_size, _, fmt, _, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    masks = fields[14:17]
    ncolors = fields[19]
    if fmt != 2 or bits_per_pixel not in (24, 32):
        raise RuntimeError("unexpected xwd image: format %d, %d bits per pixel" % (fmt, bits_per_pixel))
    offset = header_size + ncolors * 12
    origin = geometry(wid)[:2] if wid else (0, 0)
    return Image(width, height, data[offset:offset + bytes_per_line * height], bytes_per_line,
                 bits_per_pixel // 8, "<" if byte_order == 0 else ">", masks, origin)


def wait_window_state(wid, wanted, timeout=5.0):
    """Waits until the window's WM_STATE is one of wanted (None: no property)."""
    def reached():
        state = wm_state(wid)
        return (True, state) if state in wanted else (False, state)
    poll.until(lambda: reached()[0], timeout,
               "window %#x to reach WM_STATE %s" % (wid, " or ".join(map(str, wanted))))
    return wm_state(wid)
