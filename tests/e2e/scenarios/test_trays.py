"""Trays of today: a StatusNotifier tray driven as a desktop's tray drives it,
and a tray host of either kind that goes away while the window hides in it."""

import pytest

from harness import poll, sni, x11
from harness.program import TITLE
from scenarios.common import (check, choose_stop, close_message_box, equal, find, is_hidden, is_shown,
                              minimize_by_title_bar, options_lines, press, snapshot, stop_names, tray_command,
                              wait_hidden, wait_shown, wait_tray_icon)

MENU = [("standard", "Показать"), ("standard", "Свернуть"), ("separator", ""),
        ("standard", "О программе"), ("separator", ""), ("standard", "Выход")]


def pixmap_colours(pixmaps):
    """Black and orange pixels of the largest ARGB picture of an icon."""
    check(pixmaps, "the item has no icon picture")
    width, height, data = max(pixmaps, key=lambda p: p[0] * p[1])
    data = bytes(data)
    equal(len(data), width * height * 4, "bytes of the %dx%d icon picture" % (width, height))
    black = orange = 0
    for i in range(0, len(data), 4):
        a, r, g, b = data[i:i + 4]
        if a < 200:
            continue
        black += r < 40 and g < 40 and b < 40
        orange += r > 200 and 90 < g < 200 and b < 80
    return width, height, black, orange


def works(p):
    """The window answers a search."""
    choose_stop(p, 1, "Бах", "Бахметьева")
    find(p, ["12а"], "1")


def still_shown(p, what):
    poll.holds(lambda: is_shown(p) and not p.dialogs(), 0.5, "the shown window with no message box (%s)" % what)


@pytest.mark.sni
def test_sni_item_registers_with_title_icon_and_menu(ctx):
    """StatusNotifier: the item registers with its title, icon and the tray menu; Activate does nothing"""
    with sni.Tray(ctx) as tray:
        p = tray.launch()
        item = tray.item_of(p)
        props = item.props()
        ctx.step("item %s%s: %r" % (item.service, item.path, {k: props[k] for k in ("Id", "Title", "Status")
                                                                 if k in props}))
        equal(props.get("Title"), TITLE, "the item's title")
        equal(props.get("Status"), "Active", "the item's status")
        width, height, black, orange = pixmap_colours(props.get("IconPixmap"))
        check(width >= 16 and black >= 10 and orange >= 10, "the item's icon is no checker picture: "
              "%dx%d, %d black and %d orange pixels" % (width, height, black, orange))
        check(p.tray_icon() is None, "an icon is docked into the XEmbed tray as well")

        ctx.step("the menu, as the host fetches it")
        equal([(kind, label) for _, kind, label in item.menu()], MENU, "the item's menu")

        ctx.step("Activate (a left click) changes nothing, shown or hidden")
        before = snapshot(p)
        item.activate()
        still_shown(p, "after Activate")
        equal(snapshot(p), before, "window contents after Activate")
        item.click("Свернуть")
        wait_hidden(p, "Свернуть from the item's menu")
        item.activate()
        poll.holds(lambda: is_hidden(p) and not p.dialogs(), 0.5, "the hidden window after Activate")
        item.click("Показать")
        wait_shown(p, "Показать from the item's menu")
        equal(snapshot(p), before, "window contents after Свернуть and Показать")


@pytest.mark.sni
def test_sni_menu_commands_and_minimize(ctx):
    """StatusNotifier: each menu entry does its command, minimizing hides to the item, Выход writes the settings"""
    names = stop_names(ctx)
    with sni.Tray(ctx) as tray:
        p = tray.launch()
        item = tray.item_of(p)
        choose_stop(p, 1, "Бах", "Бахметьева")
        before = snapshot(p)

        ctx.step("\"О программе\" from the menu: the About box the button shows")
        press(p, "О программе")
        box = p.wait_dialog("О программе")
        from_button = p.dialog_text(box)
        close_message_box(p, box)
        item.click("О программе")
        box = p.wait_dialog("О программе")
        equal(p.dialog_text(box), from_button, "About text from the item's menu")
        equal(sorted(p.dialog_buttons(box)), ["Лицензии", "ОК"], "buttons of the About box")
        close_message_box(p, box)
        still_shown(p, "after the About box")

        ctx.step("minimizing hides the window to the item; \"Показать\" brings it back")
        minimize_by_title_bar(p)
        wait_hidden(p, "minimize with a StatusNotifier tray")
        item.click("Показать")
        wait_shown(p, "Показать after minimize")
        equal(snapshot(p), before, "window contents after minimize and Показать")

        ctx.step("\"Свернуть\", then \"Выход\" while hidden")
        item.click("Свернуть")
        wait_hidden(p, "Свернуть")
        item.click("Выход")
        equal(p.wait_exit(), 0, "exit code after Выход from the item's menu")
        equal(options_lines(p.folder), ["[program]", "select=1", "first=%d" % names.index("Бахметьева"),
                                        "second=%d" % names.index("Бахметьева")], "options.ini")
        poll.until(lambda: not tray.items(), 5.0, "the item to leave the watcher with the program")


@pytest.mark.sni
def test_sni_tray_gone_while_hidden_shows_window(ctx):
    """StatusNotifier: the watcher leaving while the window hides brings it back; a new watcher hides it again"""
    with sni.Tray(ctx) as tray:
        p = tray.launch()
        item = tray.item_of(p)
        item.click("Свернуть")
        wait_hidden(p, "Свернуть")

        ctx.step("the watcher goes away: the window shows again and works")
        tray.stop_watcher()
        # No user action asked for it, so the window manager may leave the focus where it is.
        wait_shown(p, "the tray going away")
        works(p)
        ctx.step("with no tray, minimizing iconifies, even with an XEmbed tray on the screen")
        check(x11.tray_owner(), "the XEmbed tray host of the main session is not running")
        minimize_by_title_bar(p)
        x11.wait_window_state(p.window, ("Iconic",))
        poll.holds(lambda: x11.wm_state(p.window) == "Iconic" and x11.in_client_list(p.window), 1.0,
                   "the iconified window known to the window manager")
        x11.run(["wmctrl", "-i", "-a", hex(p.window)])
        wait_shown(p, "activation by the window manager")

        ctx.step("a watcher comes back: the item registers again, hiding works again")
        tray.start_watcher()
        item = tray.item_of(p, timeout=5.0)
        item.click("Свернуть")
        wait_hidden(p, "Свернуть from the item of the new watcher")
        item.click("Показать")
        wait_shown(p, "Показать from the item of the new watcher")
        minimize_by_title_bar(p)
        wait_hidden(p, "minimize with the new watcher")
        item.click("Показать")
        wait_shown(p, "Показать after minimize")
        p.wait_results(["12а"], "1")


@pytest.mark.xembed
def test_xembed_tray_gone_while_hidden_shows_window(ctx):
    """XEmbed: the tray host leaving while the window hides brings it back; a new host hides it again"""
    p = ctx.launch()
    wait_tray_icon(p)
    tray_command(p, "Свернуть")
    wait_hidden(p, "Свернуть")

    ctx.step("the tray host goes away: the window shows again and works")
    ctx.session.stop_tray()
    wait_shown(p, "the tray host going away")
    works(p)
    ctx.step("with no tray, minimizing iconifies")
    minimize_by_title_bar(p)
    x11.wait_window_state(p.window, ("Iconic",))
    poll.holds(lambda: x11.wm_state(p.window) == "Iconic", 0.5, "the iconified window")
    x11.run(["wmctrl", "-i", "-a", hex(p.window)])
    wait_shown(p, "activation by the window manager")

    ctx.step("a tray host starts: the icon docks, hiding works again")
    ctx.session.start_tray()
    wait_tray_icon(p, timeout=10.0)
    tray_command(p, "Свернуть")
    wait_hidden(p, "Свернуть from the new icon")
    tray_command(p, "Показать")
    wait_shown(p, "Показать from the new icon")
    minimize_by_title_bar(p)
    wait_hidden(p, "minimize with the new host")
    tray_command(p, "Показать")
    wait_shown(p, "Показать after minimize")
    p.wait_results(["12а"], "1")
