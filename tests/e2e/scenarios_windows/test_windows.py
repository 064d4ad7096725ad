"""The Windows program under Wine: its window, a search, the tray, a route link, and the
settings written beside the .exe at "Выход" and when the Windows session ends."""

import os

from harness import poll, x11
from harness.runner import scenario
from harness.wine import dark_rows, tray_icons, type_letters
from scenarios.common import SITE, check, equal

# Places in the window's client area, as the window lays its controls out.
STOP_BOX_1 = (120 + 100, 144 + 10)
FIND = (360 + 60, 160 + 18)
LIST = (16, 232, 121, 259)
COUNT = (152 + 126, 320 + 20, 60, 14)
ROUTE_LINK = (152 + 16 + 6, 232 + 20 + 6)
EXIT = (400 + 41, 560 + 12)
BAHMETEVA = 21  # "Бахметьева", the stop "бах" completes to, in the table's order


def search_bah(ctx, p):
    """Types "бах" over the first stop and presses "Найти"; the list then holds one route."""
    ctx.step("'бах' typed into the first stop box, then 'Найти'")
    p.click(*STOP_BOX_1)
    # The Russian layout has no Latin a for Ctrl+A.
    x11.key("Home", "shift+End")
    type_letters("бах")
    p.click(*FIND)

    def one_row():
        rows = dark_rows(p.screenshot(), LIST[0] + 3, LIST[1] + 2, LIST[2] - 22, LIST[3] - 4)
        return rows if len(rows) == 1 else None
    rows = poll.until(one_row, 10.0, "the result list to show one route")
    ctx.step("the list shows one row of text at %s" % (rows,))
    check(dark_rows(p.screenshot(), *COUNT), "the count shows no text")


@scenario
def windows_window_search_and_route_link(ctx):
    """Under Wine: the window with its title and size, a search, and the route link to the browser"""
    p = ctx.launch()
    _, _, width, height = x11.geometry(p.window)
    ctx.step("window %#x, %d x %d" % (p.window, width, height))
    equal((width, height), (491, 593), "the client size of the main window")
    search_bah(ctx, p)

    ctx.step("the route clicked, then its link")
    p.click(LIST[0] + 30, LIST[1] + 8)
    poll.until(lambda: dark_rows(p.screenshot(), 152 + 16, 232 + 20, 60, 16, limit=300), 10.0,
               "the route link to show in 'Результат'")
    p.click(*ROUTE_LINK)
    opened = poll.until(p.folder.opened, 15.0, "the browser to be handed an address")
    equal(opened, [[SITE + "/list/12a"]], "what the browser was handed")


@scenario
def windows_tray_icon_docks_and_minimize_hides(ctx):
    """Under Wine: the tray icon docks into the X tray; minimizing hides the window, the icon stays"""
    p = ctx.launch()
    icon = poll.until(lambda: (tray_icons(ctx.session) or [None])[0], 20.0, "the tray icon to dock")
    _, _, w, h = x11.geometry(icon)
    ctx.step("icon %#x docked, %d x %d" % (icon, w, h))
    check(w >= 16 and h >= 16, "the docked icon is %d x %d" % (w, h))

    ctx.step("the title bar's minimize")
    x11.run(["xdotool", "windowminimize", str(p.window)])
    poll.until(lambda: not p.shown(), 10.0, "the minimized window to hide in the tray")
    poll.holds(lambda: not p.shown() and p.running(), 1.0, "the window to stay hidden, the program running")
    check(icon in tray_icons(ctx.session), "the tray icon went away with the window")


def settings_values(folder):
    poll.until(lambda: os.path.exists(folder.options), 20.0, "options.ini beside the .exe")
    return poll.until(lambda: folder.options_values() or None, 10.0, "options.ini to be written")


@scenario
def windows_exit_writes_options_beside_exe(ctx):
    """Under Wine: "Выход" writes options.ini beside the .exe, in a folder named in Cyrillic with spaces"""
    p = ctx.launch()
    check(not os.path.exists(p.folder.options), "options.ini is there before the first exit")
    search_bah(ctx, p)
    ctx.step("'Выход'")
    p.click(*EXIT)
    status = p.wait_exit()
    ctx.step("ended with %s" % status)
    equal(status, 0, "the exit status")
    values = settings_values(p.folder)
    ctx.step("%s: %s" % (p.folder.options, values))
    equal(values.get("first"), str(BAHMETEVA), "first= in options.ini")
    equal(values.get("select"), "1", "select= in options.ini")


@scenario
def windows_end_of_session_writes_settings(ctx):
    """Under Wine: the end of the Windows session (log-off) writes the settings"""
    p = ctx.launch()
    search_bah(ctx, p)
    ctx.step("wineboot --end-session")
    ctx.prefix.end_session(ctx.session.base_env())
    values = settings_values(p.folder)
    ctx.step("options.ini: %s" % values)
    equal(values.get("first"), str(BAHMETEVA), "first= in options.ini")
