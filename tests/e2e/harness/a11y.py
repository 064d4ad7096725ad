"""Reading the program through the accessibility tree (AT-SPI)."""

import os
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

from . import poll  # noqa: E402

Role = Atspi.Role
State = Atspi.StateType

# Containers whose many entries need not be walked to find a control.
_PRUNED = {Role.LIST, Role.LIST_ITEM, Role.TABLE_CELL, Role.MENU_ITEM, Role.SCROLL_BAR}

_context = GLib.MainContext.default()
_events = []          # (monotonic time, event type, source) of every object: event
_listener = None


def _pump():
    while _context.pending():
        _context.iteration(False)


def init(bus_address):
    """Joins the session's accessibility bus and starts watching its events."""
    global _listener
    # Only this process is pointed at the bus directly; the program finds it
    # through the session bus, as it would on a real desktop.
    os.environ["AT_SPI_BUS_ADDRESS"] = bus_address
    Atspi.init()
    _listener = Atspi.EventListener.new(_on_event)
    # Popup menus are not children of the application; they are only seen
    # through their events, and only the broad "object:" subscription delivers them.
    _listener.register("object:")
    poll.on_idle(_pump)


def _on_event(event):
    _events.append((time.monotonic(), event.type, event.source))
    if len(_events) > 5000:
        del _events[:2500]


def event_mark():
    return time.monotonic()


def fresh(acc):
    """Asks the program again next time instead of using cached values."""
    try:
        acc.clear_cache()
    except Exception:  # noqa: BLE001 - a gone object has nothing cached
        pass
    return acc


def application(pid, timeout=10.0):
    """The accessible application of a process: the Qt one, since a GTK platform theme
    registers a second, empty application of the same process."""
    def find():
        desktop = Atspi.get_desktop(0)
        fresh(desktop)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            try:
                if app is not None and app.get_process_id() == pid and app.get_toolkit_name() == "Qt":
                    app.set_cache_mask(Atspi.Cache.NONE)
                    return app
            except GLib.Error:
                continue
        return None
    return poll.until(find, timeout, "process %d to join the accessibility bus" % pid)


def role(acc):
    try:
        return acc.get_role()
    except GLib.Error:
        return None


def name(acc):
    try:
        return acc.get_name() or ""
    except GLib.Error:
        return None


def children(acc):
    try:
        count = acc.get_child_count()
    except GLib.Error:
        return []
    out = []
    for i in range(count):
        try:
            child = acc.get_child_at_index(i)
        except GLib.Error:
            continue
        if child is not None:
            out.append(child)
    return out


def states(acc):
    try:
        return set(acc.get_state_set().get_states())
    except GLib.Error:
        return set()


def has_state(acc, state):
    return state in states(acc)


def text(acc):
    """What the control shows: its text if it has one, else its name."""
    try:
        iface = acc.get_text_iface()
    except GLib.Error:
        iface = None
    if iface is not None:
        try:
            return Atspi.Text.get_text(acc, 0, Atspi.Text.get_character_count(acc))
        except GLib.Error:
            pass
    return name(acc)


def extents(acc):
    ext = acc.get_extents(Atspi.CoordType.SCREEN)
    return ext.x, ext.y, ext.width, ext.height


def centre(acc):
    x, y, w, h = extents(acc)
    if w <= 0 or h <= 0:
        raise AssertionError("%s %r has no area on screen" % (role_name(acc), name(acc)))
    return x + w // 2, y + h // 2


def role_name(acc):
    r = role(acc)
    return r.value_nick if r is not None else "?"


def walk(root, prune=True, max_depth=12):
    """All accessibles under root (root first), depth first."""
    stack = [(root, 0)]
    while stack:
        acc, depth = stack.pop()
        yield acc
        if depth >= max_depth or (prune and acc is not root and role(acc) in _PRUNED):
            continue
        stack.extend((c, depth + 1) for c in reversed(children(acc)))


def find_all(root, role_=None, name_=None, where=None, prune=True):
    found = []
    for acc in walk(root, prune):
        if role_ is not None and role(acc) != role_:
            continue
        if name_ is not None and name(acc) != name_:
            continue
        if where is not None and not where(acc):
            continue
        found.append(acc)
    return found


def find(root, role_=None, name_=None, where=None, timeout=5.0, prune=True):
    """The one accessible under root that matches; waits for it to appear."""
    what = "%s named %r" % (role_.value_nick if role_ is not None else "an object", name_)

    def one():
        fresh(root)
        hits = find_all(root, role_, name_, where, prune)
        if len(hits) > 1:
            raise AssertionError("%d matches for %s" % (len(hits), what))
        return hits[0] if hits else None
    return poll.until(one, timeout, what)


def popup_menus_since(mark):
    """Popup menus that reported events after mark, newest first, still showing."""
    _pump()
    seen = []
    for when, _, source in reversed(_events):
        if when < mark:
            break
        if source is None or any(source == s for s in seen):
            continue
        if role(source) in (Role.POPUP_MENU, Role.MENU) and has_state(source, State.SHOWING):
            seen.append(source)
        else:
            # An item's event also leads to its menu.
            try:
                parent = source.get_parent()
            except GLib.Error:
                parent = None
            if (parent is not None and role(parent) in (Role.POPUP_MENU, Role.MENU)
                    and not any(parent == s for s in seen) and has_state(parent, State.SHOWING)):
                seen.append(parent)
    return seen


def wait_popup_menu(mark, timeout=5.0, with_item=None):
    """The popup menu that opened after mark (and holds an item of that name)."""
    def menu():
        for m in popup_menus_since(mark):
            fresh(m)
            if with_item is None or any(name(i) == with_item for i in children(m)):
                return m
        return None
    return poll.until(menu, timeout, "a popup menu%s to open" %
                      (" with %r" % with_item if with_item else ""))


def dump(root, path, max_children=40):
    """Writes the tree under root, one accessible a line, for a failure report."""
    lines = []

    def visit(acc, depth):
        try:
            fresh(acc)
            ext = extents(acc)
        except Exception:  # noqa: BLE001 - still list what can be read
            ext = None
        st = sorted(s.value_nick for s in states(acc))
        shown = text(acc)
        lines.append("%s[%s] name=%r text=%r extents=%s states=%s" % (
            "  " * depth, role_name(acc), name(acc), shown, ext, ",".join(st)))
        kids = children(acc)
        for i, child in enumerate(kids):
            if i >= max_children:
                lines.append("%s... %d more" % ("  " * (depth + 1), len(kids) - i))
                break
            if depth < 14:
                visit(child, depth + 1)

    visit(root, 0)
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
