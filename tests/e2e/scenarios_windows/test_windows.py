"""The Windows program under Wine: its window, a search, the tray, a route link, and the
settings written beside the .exe at "Выход" and when the Windows session ends."""

import os

import pytest

from harness import poll, x11
from harness.wine import choose_from_tray_menu, dark_rows, tray_icons, type_letters
from scenarios.common import check, equal

# The Windows build's scenarios: the Wine session, and only under Wine.
pytestmark = pytest.mark.wine

# Places in the window's client area, as the window lays its controls out.
STOP_BOX_1 = (120 + 100, 144 + 10)
FIND = (360 + 60, 160 + 18)
LIST = (16, 232, 121, 259)
COUNT = (152 + 126, 320 + 20, 60, 14)
ROUTE_LINK = (152 + 16 + 6, 232 + 20 + 6)
EXIT = (400 + 41, 560 + 12)
BAHMETEVA = 21  # "Бахметьева", the stop "бах" completes to, in the table's order
# The tray menu: "Показать", "Свернуть", "О программе", "Выход".
MENU_ITEMS, SHOW, HIDE = 4, 0, 1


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


def test_windows_window_search_and_route_link(ctx):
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
    equal(opened, [[ctx.site + "/list/12a"]], "what the browser was handed")


def ours(ctx, earlier):
    """The program's icon in the tray, or None: an icon-sized window docked since earlier was
    taken (Wine's shell may keep the icon of a program an earlier scenario ended)."""
    return next((i for i in tray_icons(ctx.session) if i not in earlier and x11.geometry(i)[2] >= 16), None)


def launch_with_icon(ctx):
    """Starts the program and waits for its icon in the tray."""
    earlier = set(tray_icons(ctx.session))
    p = ctx.launch()
    icon = poll.until(lambda: ours(ctx, earlier), 20.0, "the tray icon to dock")
    _, _, w, h = x11.geometry(icon)
    ctx.step("icon %#x docked, %d x %d" % (icon, w, h))
    check(h >= 16, "the docked icon is %d x %d" % (w, h))
    return p, icon, earlier


def test_windows_tray_icon_menu_and_minimize(ctx):
    """Under Wine: the tray icon docks; its menu hides and shows the window; minimizing hides it"""
    p, icon, _ = launch_with_icon(ctx)

    ctx.step("the tray menu's 'Свернуть'")
    choose_from_tray_menu(icon, HIDE, MENU_ITEMS)
    poll.until(lambda: not p.shown(), 10.0, "the window to hide in the tray")
    poll.holds(lambda: not p.shown() and p.running(), 1.0, "the window to stay hidden, the program running")

    ctx.step("the tray menu's 'Показать'")
    choose_from_tray_menu(icon, SHOW, MENU_ITEMS)
    poll.until(p.shown, 10.0, "the window to come back")

    ctx.step("the title bar's minimize")
    x11.run(["xdotool", "windowminimize", str(p.window)])
    poll.until(lambda: not p.shown(), 10.0, "the minimized window to hide in the tray")
    poll.holds(lambda: not p.shown() and p.running(), 1.0, "the window to stay hidden, the program running")
    check(icon in tray_icons(ctx.session), "the tray icon went away with the window")

    ctx.step("'Показать' once more")
    choose_from_tray_menu(icon, SHOW, MENU_ITEMS)
    poll.until(p.shown, 10.0, "the window to come back from the tray")


def test_windows_tray_icon_back_after_shell_restart(ctx):
    """Under Wine: when the shell restarts and loses the icon, its "TaskbarCreated" brings it back"""
    p, icon, earlier = launch_with_icon(ctx)

    ctx.step("the shell forgets the icon, as a crashed Explorer does")
    equal(ctx.prefix.run([ctx.shell_restart, "forget"], timeout=60, check=False).returncode, 0, "the exit status of 'shellrestart forget'")
    poll.until(lambda: icon not in tray_icons(ctx.session), 10.0, "the icon to leave the tray")
    # Nothing but the shell's announcement may bring it back.
    poll.holds(lambda: ours(ctx, earlier) is None, 2.0, "the icon to stay away until the shell announces itself")

    ctx.step("the new shell broadcasts 'TaskbarCreated'")
    equal(ctx.prefix.run([ctx.shell_restart, "announce"], timeout=60, check=False).returncode, 0, "the exit status of 'shellrestart announce'")
    again = poll.until(lambda: ours(ctx, earlier), 20.0, "the icon to dock again")
    ctx.step("icon %#x docked again" % again)

    ctx.step("its menu works: 'Свернуть', then 'Показать'")
    choose_from_tray_menu(again, HIDE, MENU_ITEMS)
    poll.until(lambda: not p.shown(), 10.0, "the window to hide in the tray")
    choose_from_tray_menu(again, SHOW, MENU_ITEMS)
    poll.until(p.shown, 10.0, "the window to come back")


def settings_values(folder):
    poll.until(lambda: os.path.exists(folder.options), 20.0, "options.ini beside the .exe")
    return poll.until(lambda: folder.options_values() or None, 10.0, "options.ini to be written")


def test_windows_exit_writes_options_beside_exe(ctx):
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


def test_windows_end_of_session_writes_settings(ctx):
    """Under Wine: the end of the Windows session (log-off) writes the settings"""
    p = ctx.launch()
    search_bah(ctx, p)
    ctx.step("wineboot --end-session")
    ctx.prefix.end_session()
    values = settings_values(p.folder)
    ctx.step("options.ini: %s" % values)
    equal(values.get("first"), str(BAHMETEVA), "first= in options.ini")
