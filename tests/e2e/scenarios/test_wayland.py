"""The program native on Wayland, under a headless compositor of its own,
driven through the accessibility tree."""

import glob
import os
import re

import pytest

from harness import a11y, poll, sni
from harness.a11y import Role, State
from harness.program import TITLE
from harness.wayland import Compositor, WaylandProgram, dialog_button, do_action
from scenarios.common import FIRST_STOP_CODES, check, equal, options_lines, stop_names, wait_box_text

SIZE = (491, 593)


def desktop_entry(ctx):
    """The desktop entry's file name (the app id) and its Icon key."""
    path, = glob.glob(ctx.source("desktop", "*.desktop"))
    with open(path, encoding="utf-8") as f:
        icon = [line.split("=", 1)[1].strip() for line in f if line.startswith("Icon=")]
    return os.path.basename(path)[:-len(".desktop")], icon


def launch(ctx, wl, bus=None):
    def make(session, folder, log):
        return WaylandProgram(session, folder, log, wl)
    if bus is not None:
        return bus.launch(program_class=make)
    folder = ctx.folder()
    p = make(ctx.session, folder, os.path.join(ctx.artifacts, "program-%d.log" % (len(ctx.programs) + 1)))
    ctx.programs.append(p)
    return p.start()


def toplevel(wl, p):
    windows = wl.windows_of(p.proc.pid)
    check(len(windows) == 1, "the compositor shows %d windows of the program: %r" % (len(windows), windows))
    return windows[0]


def opaque_size(window):
    if window["opaque"] is None:
        return None
    x0, y0, x1, y1 = window["opaque"]
    return x1 - x0, y1 - y0


def frame_size(p):
    return a11y.extents(a11y.fresh(p.frame))[2:]


# A window shown again carries no opaque area, so its size is read from the tree.
def wait_window(wl, p, why):
    poll.until(lambda: len(wl.windows_of(p.proc.pid)) == 1, 5.0, "the compositor to show the window (%s)" % why)
    poll.until(lambda: a11y.has_state(a11y.fresh(p.frame), State.SHOWING) and frame_size(p) == SIZE, 5.0,
               "the window to show at %d x %d (%s)" % (SIZE + (why,)))


def wait_gone(wl, p, why):
    poll.until(lambda: not wl.windows_of(p.proc.pid), 5.0, "the window to leave the compositor (%s)" % why)
    poll.until(lambda: not a11y.has_state(a11y.fresh(p.frame), State.SHOWING), 5.0, "the window to hide (%s)" % why)


def check_window(ctx, wl, p):
    """Title, app id and icon, size, as the compositor and the tree see them."""
    window = toplevel(wl, p)
    ctx.step("the compositor shows %r" % window)
    app_id, icon = desktop_entry(ctx)
    equal(window["title"], TITLE, "window title")
    equal(window["app_id"], app_id, "app id, naming the desktop entry")
    equal(icon, [app_id], "Icon of the desktop entry the app id names")
    equal(opaque_size(window), SIZE, "size of the window's content")
    equal(frame_size(p), SIZE, "size of the window in the accessibility tree")
    # The title bar is drawn by the program; its icon stands at the left end.
    image = wl.screenshot()
    x0, y0 = window["place"][:2]
    ox, oy = window["opaque"][:2]
    strip = [image.getpixel((x, y)) for x in range(ox, ox + 48) for y in range(y0, oy)]
    black = sum(1 for r, g, b in strip if r < 40 and g < 40 and b < 40)
    orange = sum(1 for r, g, b in strip if r > 200 and 90 < g < 200 and b < 80)
    check(black >= 10 and orange >= 10, "no checker icon in the title bar: %d black and %d orange pixels"
          % (black, orange))
    return window


# Qt's word when a reader asks a list for a row it no longer has: the suite reads the rows
# while "Найти" fills the list anew, and a row counted before the refill may be asked for after it.
STALE_ROW = re.compile(r"^QAccessibleTable::child: Invalid index at: -?\d+ -?\d+$")


def no_warnings(p):
    said = [line for line in p.stderr().splitlines() if not STALE_ROW.match(line)]
    equal(said, [], "the program's standard error")


def about_box(p):
    do_action(p.control(Role.PUSH_BUTTON, "О программе"), "Press")
    box = p.wait_dialog("О программе")
    text = p.dialog_text(box)
    do_action(dialog_button(p, box, "ОК"), "Press")
    poll.until(lambda: not p.dialogs(), 5.0, "the About box to close")
    return text


@pytest.mark.wayland
def test_wayland_window_search_about_exit(ctx):
    """Wayland: the window at 491 x 593 with title and icon, a search, About, Выход; no tray, no hiding"""
    names = stop_names(ctx)
    with Compositor(ctx) as wl:
        p = launch(ctx, wl)
        window = check_window(ctx, wl, p)

        ctx.step("a stop set through the tree, then \"Найти\"")
        p.set_box_text(1, "Бахметьева")
        wait_box_text(p, 1, "Бахметьева", "the stop box to take the name")
        do_action(p.control(Role.PUSH_BUTTON, "Найти"), "Press")
        p.wait_results(["12а"], "1")

        ctx.step("\"О программе\" and its OK")
        lines = about_box(p).split("\n")
        equal(len(lines), 5, "lines of the About text")
        equal(lines[3], "Воронеж, 2009 год", "About line 4")

        ctx.step("no tray: no icon anywhere, and the window stays where the compositor put it")
        equal(toplevel(wl, p)["place"], window["place"], "window place")
        check(a11y.has_state(a11y.fresh(p.frame), State.SHOWING), "the window is not showing")

        ctx.step("\"Выход\" ends the program and writes the settings")
        do_action(p.control(Role.PUSH_BUTTON, "Выход"), "Press")
        equal(p.wait_exit(), 0, "exit code")
        equal(options_lines(p.folder), ["[program]", "select=1", "first=%d" % names.index("Бахметьева"),
                                        "second=%d" % names.index("Бахметьева")], "options.ini")
        no_warnings(p)


@pytest.mark.wayland
@pytest.mark.sni
def test_wayland_tray_menu_hides_and_shows(ctx):
    """Wayland with a StatusNotifier tray: Свернуть and Показать from its menu, Выход while hidden"""
    with sni.Tray(ctx) as tray, Compositor(ctx) as wl:
        p = launch(ctx, wl, bus=tray)
        item = tray.item_of(p)
        equal(item.props().get("Title"), TITLE, "the item's title")
        check_window(ctx, wl, p)

        ctx.step("\"Свернуть\": the window leaves the compositor")
        item.click("Свернуть")
        wait_gone(wl, p, "Свернуть")
        ctx.step("\"Показать\": it comes back whole")
        item.click("Показать")
        wait_window(wl, p, "Показать")
        p.wait_results(FIRST_STOP_CODES, "10")

        ctx.step("the tray leaves while the window hides: it comes back")
        item.click("Свернуть")
        wait_gone(wl, p, "Свернуть")
        tray.stop_watcher()
        wait_window(wl, p, "the tray gone")
        tray.start_watcher()
        item = tray.item_of(p, timeout=5.0)

        ctx.step("\"Свернуть\", then \"Выход\" while hidden")
        item.click("Свернуть")
        wait_gone(wl, p, "Свернуть before Выход")
        item.click("Выход")
        equal(p.wait_exit(), 0, "exit code")
        equal(options_lines(p.folder), ["[program]", "select=1", "first=0", "second=0"], "options.ini")
        no_warnings(p)
