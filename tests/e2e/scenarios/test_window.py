"""Window commands and the tray icon: About, Выход, minimize to the tray, the tray menu."""

import pytest

from harness import a11y, poll, x11
from harness.a11y import Role, State
from harness.wayland import dialog_button, do_action
from scenarios.common import (check, choose_stop, click_result, close_message_box, equal, exit_and_read,
                              host_of, find, is_hidden, is_shown, menu_entries, minimize_by_title_bar,
                              open_tray_menu, options_lines, press, set_single_mode, snapshot, stop_names,
                              tray_command, wait_hidden, wait_route_shown, wait_shown, wait_tray_icon)

ABOUT_TITLE = "О программе"


def about_text(p):
    box = p.wait_dialog(ABOUT_TITLE)
    text = p.dialog_text(box)
    equal(sorted(p.dialog_buttons(box)), ["Лицензии", "ОК"], "buttons of the About box")
    close_message_box(p, box)
    return text


@pytest.mark.address
@pytest.mark.xembed
def test_about_box_from_button_and_tray(ctx):
    """The About box shows the same five lines from the button and from the tray menu"""
    p = ctx.launch()
    ctx.step("\"О программе\" button")
    press(p, "О программе")
    from_button = about_text(p)
    lines = from_button.split("\n")
    equal(len(lines), 5, "lines of the About text %r" % from_button)
    for line, start in zip(lines[:2], ("Идея, база данных, программирование - ",
                                       "Программирование, поддержка в сети - ")):
        check(line.startswith(start) and len(line) > len(start), "About line %r" % line)
    equal(lines[2], "Официальный сайт проекта - " + host_of(ctx.site), "About line 3")
    equal(lines[3], "Воронеж, 2009 год", "About line 4")
    check(lines[4].startswith("Программа использует библиотеку Qt ") and lines[4].endswith(" GNU LGPL версии 3"),
          "About line 5 names Qt and its licence: %r" % lines[4])
    check(p.running() and is_shown(p), "the window went away with the About box")

    ctx.step("tray menu \"О программе\"")
    tray_command(p, "О программе")
    equal(about_text(p), from_button, "About text from the tray menu")
    check(p.running() and is_shown(p), "the window went away with the About box")


def icon_colours(icon):
    """Whether the tray icon shows the checker picture: black squares on orange."""
    x, y, w, h = x11.geometry(icon)
    pixels = x11.screenshot().region(x, y, w, h)
    black = sum(1 for r, g, b in pixels if r < 40 and g < 40 and b < 40)
    orange = sum(1 for r, g, b in pixels if r > 200 and 90 < g < 200 and b < 80)
    return black, orange


@pytest.mark.xembed
def test_minimize_to_tray_and_tray_menu(ctx):
    """Minimizing hides the window to the tray; the tray menu hides and shows it unchanged"""
    p = ctx.launch()
    icon = wait_tray_icon(p)
    black, orange = icon_colours(icon)
    check(black >= 10 and orange >= 10, "the tray icon does not show the checker picture: "
          "%d black and %d orange pixels" % (black, orange))
    set_single_mode(p, False)
    choose_stop(p, 1, "Бах", "Бахметьева")
    choose_stop(p, 2, "Мира", "Мира")
    find(p, ["12а", "12а"], "2")
    click_result(p, "12а", 1)
    wait_route_shown(p, "12а", "Жел. Вокзал — Пирогова — Комарова")
    before = snapshot(p)
    place = x11.geometry(p.window)

    ctx.step("the tray menu's entries")
    menu = open_tray_menu(p)
    equal(menu_entries(menu), [(Role.MENU_ITEM, "Показать"), (Role.MENU_ITEM, "Свернуть"),
                               (Role.SEPARATOR, ""), (Role.MENU_ITEM, "О программе"),
                               (Role.SEPARATOR, ""), (Role.MENU_ITEM, "Выход")], "tray menu")
    x11.key("Escape")
    poll.until(lambda: not a11y.has_state(a11y.fresh(menu), State.SHOWING), 5.0, "the menu to close")

    ctx.step("the title bar's minimize button hides the window, leaving the icon")
    minimize_by_title_bar(p)
    wait_hidden(p, "minimize button")
    wait_tray_icon(p)
    ctx.step("\"Показать\" brings it back where it was, unchanged")
    tray_command(p, "Показать")
    wait_shown(p, "Показать after minimize")
    equal(x11.geometry(p.window), place, "window place after minimize and Показать")
    equal(snapshot(p), before, "window contents after minimize and Показать")

    ctx.step("\"Свернуть\" hides it; \"Свернуть\" again changes nothing; \"Показать\" shows it")
    tray_command(p, "Свернуть")
    wait_hidden(p, "Свернуть")
    tray_command(p, "Свернуть")
    poll.holds(lambda: is_hidden(p), 0.3, "the hidden window")
    tray_command(p, "Показать")
    wait_shown(p, "Показать after Свернуть")
    equal(x11.geometry(p.window), place, "window place after Свернуть and Показать")
    equal(snapshot(p), before, "window contents after Свернуть and Показать")
    ctx.step("\"Показать\" on a shown window keeps it shown and active")
    tray_command(p, "Показать")
    wait_shown(p, "Показать on a shown window")
    poll.until(lambda: a11y.has_state(a11y.fresh(p.frame), State.ACTIVE), 5.0, "the window to be active")
    ctx.step("a left click or a double click on the icon does nothing")
    icon = wait_tray_icon(p)
    x, y, w, h = x11.geometry(icon)
    x11.click_at(x + w // 2, y + h // 2, repeat=2)
    poll.holds(lambda: is_shown(p) and not p.dialogs(), 0.5, "the shown window with no message box")
    equal(snapshot(p), before, "window contents after clicks on the icon")


@pytest.mark.xembed
def test_exit_paths_write_settings(ctx):
    """Every way out ends the program and writes the settings, the tray's also while hidden"""
    names = stop_names(ctx)
    folder = ctx.folder()
    for how, typed, stop in (("button", "Бах", "Бахметьева"),
                             ("title bar", "Мира", "Мира"),
                             ("window manager", "Реп", "Репное"),
                             ("tray", "Волгог", "Волгоградская")):
        ctx.step("exit by %s after choosing %s" % (how, stop))
        p = ctx.launch(folder)
        choose_stop(p, 1, typed, stop)
        if how == "tray":
            set_single_mode(p, False)
            tray_command(p, "Свернуть")
            wait_hidden(p, "Свернуть before Выход")
        mode = "1" if how != "tray" else "0"
        second = names.index(stop) if how != "tray" else 0
        equal(exit_and_read(p, how), 0, "exit code after %s" % how)
        equal(options_lines(folder), ["[program]", "select=" + mode, "first=%d" % names.index(stop),
                                      "second=%d" % second], "options.ini after exit by %s" % how)


def test_about_opens_the_notices_through_the_tree(ctx):
    """About's «Лицензии», pressed as a screen reader presses it, opens the notices: Qt's named in the list of components, its record read in the text; Escape closes them"""
    p = ctx.launch()
    ctx.step("\"О программе\", then its \"Лицензии\", pressed through the accessibility tree")
    do_action(p.control(Role.PUSH_BUTTON, "О программе"), "Press")
    box = p.wait_dialog(ABOUT_TITLE)
    do_action(dialog_button(p, box, "Лицензии"), "Press")
    window = p.wait_dialog("Лицензии")
    poll.until(lambda: not any(a11y.name(d) == ABOUT_TITLE for d in p.dialogs()), 5.0, "About to close")

    components = a11y.find(window, Role.LIST, "Компоненты")
    names = [a11y.name(i) for i in a11y.children(a11y.fresh(components))]
    ctx.step("components: %r" % names)
    check(any(n.startswith("Qt ") for n in names), "Qt among the components: %r" % names)
    text = a11y.text(a11y.find(window, Role.TEXT, "Текст лицензии"))
    check("Upstream-Name: qtbase" in text, "the first notice is Qt's record: %r" % text[:200])

    ctx.step("Escape closes the notices; the window stays")
    x11.key("Escape")
    poll.until(lambda: not p.dialogs(), 5.0, "the notices to close")
    check(p.running() and is_shown(p), "the window went away with the notices")
