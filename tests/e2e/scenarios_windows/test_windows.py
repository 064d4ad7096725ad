"""The Windows program under Wine: its window, a search, the tray, a route link, and the
settings written beside the .exe at "Выход" and when the Windows session ends."""

import os

import pytest

from harness import poll, x11
from harness.wine import choose_from_tray_menu, dark_rows, latin_layout, tray_icons, type_letters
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
ABOUT = (304 + 41, 560 + 12)
BAHMETEVA = 21  # "Бахметьева", the stop "бах" completes to, in the table's order
VGU = 35  # "ВГУ", the second stop of 12а in the table's order
ROUTE_LINE = (152 + 16, 232 + 20, 300, 16)  # "Результат"'s line of the route code and its stops link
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


@pytest.mark.address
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


def exit_and_read(ctx, p):
    """"Выход"; the options.ini it wrote."""
    ctx.step("'Выход'")
    p.click(*EXIT)
    equal(p.wait_exit(), 0, "the exit status")
    values = settings_values(p.folder)
    ctx.step("options.ini: %s" % values)
    return values


def test_windows_latin_layout_text_picks_the_stop(ctx):
    """Under Wine: ",f[vtnmtdf", Бахметьева typed on the Latin layout, taken with Return picks Бахметьева"""
    with latin_layout():
        p = ctx.launch()
        ctx.step("',f[vtnmtdf' typed on the us layout into the first box, then Return")
        p.click(*STOP_BOX_1)
        x11.key("ctrl+a")
        ox, oy = p.client_origin()
        under_box = (ox + STOP_BOX_1[0] - 100, oy + STOP_BOX_1[1] + 14, 200, 40)
        before = x11.screenshot().region(*under_box)
        x11.key("comma", "f", "bracketleft", "v", "t", "n", "m", "t", "d", "f")
        poll.until(lambda: x11.screenshot().region(*under_box) != before, 10.0,
                   "the list of matches to drop down under the box")
        x11.key("Return")
        p.click(*FIND)
        poll.until(lambda: len(dark_rows(p.screenshot(), LIST[0] + 3, LIST[1] + 2, LIST[2] - 22, LIST[3] - 4)) == 1,
                   10.0, "the result list to show the one route of Бахметьева")
        values = exit_and_read(ctx, p)
    equal(values.get("first"), str(BAHMETEVA), "first= in options.ini")


def dark_columns(image, left, top, width, height, limit):
    """The columns (relative to left) of a window's screenshot that hold dark pixels in the rectangle."""
    ox, oy = image.origin
    return [x for x in range(width)
            if any(sum(image.pixel(ox + left + x, oy + y)[:3]) < limit for y in range(top, top + height))]


def stops_link_at(p):
    """The middle of the link right of the route code: the text after the first gap on the code's line."""
    left, top, width, height = ROUTE_LINE
    columns = dark_columns(p.screenshot(), left, top, width, height, limit=300)
    gap = next((i for i in range(1, len(columns)) if columns[i] - columns[i - 1] > 8), None)
    if gap is None:
        return None
    return left + (columns[gap] + columns[-1]) // 2, top + height // 2


def test_windows_route_stops_window_and_from_here(ctx):
    """Under Wine: "Все остановки" beside the route opens its window; "Отсюда" makes a stop the first stop and Find runs"""
    p = ctx.launch()
    search_bah(ctx, p)
    ctx.step("12а clicked, then the link right of its code")
    p.click(LIST[0] + 30, LIST[1] + 8)
    link = poll.until(lambda: stops_link_at(p), 10.0, "the stops link to show right of the code")
    p.click(*link)
    title = "Маршрут 12а: все остановки"

    def route_window():
        out = x11.run(["xdotool", "search", "--name", "^%s$" % title], check=False)
        return next((int(w) for w in out.split() if x11.map_state(int(w)) == "IsViewable"), None)
    wid = poll.until(route_window, 15.0, "the route's window to open")
    ctx.step("window %#x %r; Down into its stops, Down to ВГУ, Tab to 'Отсюда', Space" % (wid, title))
    x11.key("Down", "Down", "Tab", "space")
    poll.until(lambda: len(dark_rows(p.screenshot(), LIST[0] + 3, LIST[1] + 2, LIST[2] - 22, LIST[3] - 4)) > 1,
               10.0, "Find to list the routes of ВГУ")
    ctx.step("Escape closes the route's window")
    x11.key("Escape")
    poll.until(lambda: route_window() is None, 10.0, "the route's window to close")
    values = exit_and_read(ctx, p)
    equal(values.get("first"), str(VGU), "first= in options.ini")
    equal(values.get("select"), "1", "select= in options.ini")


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
