"""Every stop of a route: the link beside the route's code and the window it opens."""

import pytest

from harness import a11y, a11y_act, poll, shots, x11
from harness.a11y import Role, State
from scenarios.test_peresadki import (ALL_STOPS, WINDOW as JOURNEYS, find_without_direct_route, journey_rows,
                                     shown_links, x_window)
from scenarios.common import (SINGLE_MODE, check, choose_stop, click_result, equal, find, wait_box_text,
                              wait_route_shown)

LINK = "Все остановки (%d)"
TERMINALS_12A = "Жел. Вокзал — Пирогова — Комарова"


def route_stops(ctx, code):
    """The stops of the shipped table that list code, in table order, each once."""
    found = []
    with open(ctx.source("src", "stops", "stops.txt"), encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\r\n").split("|")
            if code in fields[1:] and fields[0] not in found:
                found.append(fields[0])
    return found


def title(code):
    return "Маршрут %s: все остановки" % code


def showing_links(p, name):
    return [l for l in a11y.find_all(a11y.fresh(p.frame), Role.LINK, name) if a11y.has_state(l, State.SHOWING)]


def stop_rows(win):
    # By its name: the route box's drop-down is a list too.
    lists = a11y.find_all(a11y.fresh(win), Role.LIST, "Остановки маршрута")
    check(len(lists) == 1, "expected one list of stops, found %d" % len(lists))
    return lists[0], [a11y.name(i) for i in a11y.children(a11y.fresh(lists[0]))]


def wait_rows(win, expected, why):
    try:
        poll.until(lambda: stop_rows(win)[1] == expected, 5.0, why)
    except poll.Timeout as error:
        raise AssertionError("%s; the list shows %r" % (error, stop_rows(win)[1])) from None


def window_gone(p, code):
    return not any(a11y.name(d) == title(code) for d in p.dialogs())


def test_route_stops_through_pointer(ctx):
    """Beside a chosen route its stops open; typing narrows them; "Отсюда" searches from a row's stop"""
    p = ctx.launch()
    stops_12a = route_stops(ctx, "12а")
    ctx.step("Бахметьева: 12а found, and no link until it is chosen")
    choose_stop(p, 1, "Бах", "Бахметьева")
    find(p, ["12а"], "1")
    check(not showing_links(p, LINK % len(stops_12a)), "the link shows with no route chosen")

    ctx.step("12а chosen: the link on the code's line, right of it")
    click_result(p, "12а")
    wait_route_shown(p, "12а", TERMINALS_12A)
    link = poll.until(lambda: next(iter(showing_links(p, LINK % len(stops_12a))), None), 5.0, "the link to show")
    code = p.route_labels()[0]
    cx, cy, cw, ch = a11y.extents(a11y.fresh(code))
    lx, ly, lw, lh = a11y.extents(a11y.fresh(link))
    check(ly == cy and lx > cx + cw, "the link %r is not right of the code %r" % ((lx, ly, lw, lh), (cx, cy, cw, ch)))

    ctx.step("a click opens the route's window with every stop, the field ready for typing")
    p.click_acc(link)
    win = p.wait_dialog(title("12а"))
    wait_rows(win, stops_12a, "the list to hold the stops of 12а")
    labels = [a11y.name(l) for l in a11y.find_all(a11y.fresh(win), Role.LABEL)]
    check(any(TERMINALS_12A in l for l in labels), "the terminals are not shown: %r" % labels)
    check(any(l.startswith("Остановок: %d." % len(stops_12a)) for l in labels), "no count: %r" % labels)

    ctx.step("typing «пир» leaves Пирогова alone")
    x11.type_text("пир")
    wait_rows(win, ["Пирогова"], "the list to narrow to Пирогова")

    ctx.step("\"Отсюда\" makes it the first stop and finds its routes; the window stays")
    x11.click_at(*a11y.centre(a11y.find(win, Role.PUSH_BUTTON, "Отсюда")))
    wait_box_text(p, 1, "Пирогова", "the first box to take the stop")
    p.wait_results(["12а", "39"], "2")
    check(p.checked(SINGLE_MODE), "the mode changed")
    check(not window_gone(p, "12а"), "Find closed the route's window")

    ctx.step("\"Закрыть\" closes it, and the program carries on")
    x11.click_at(*a11y.centre(a11y.find(a11y.fresh(win), Role.PUSH_BUTTON, "Закрыть")))
    poll.until(lambda: window_gone(p, "12а"), 5.0, "the route's window to close")
    check(p.running(), "the program ended with the route's window")

    ctx.step("opened again from 12а, Escape closes it")
    click_result(p, "12а")
    wait_route_shown(p, "12а", TERMINALS_12A)
    p.click_acc(poll.until(lambda: next(iter(showing_links(p, LINK % len(stops_12a))), None), 5.0, "the link"))
    p.wait_dialog(title("12а"))
    x11.key("Escape")
    poll.until(lambda: window_gone(p, "12а"), 5.0, "Escape to close the route's window")


def open_through_tree(ctx, p, stops_12a):
    """Opens the window of 12а by the accessibility tree alone; returns it."""
    ctx.step("Бахметьева set as text, Find by its action, 12а chosen through the list's selection")
    a11y_act.set_text(p.box_edit(1), "Бахметьева")
    wait_box_text(p, 1, "Бахметьева", "the first box to take the stop")
    a11y_act.do_action(p.control(Role.PUSH_BUTTON, "Найти"), "Press")
    p.wait_results(["12а"], "1")
    a11y_act.select_row(p.result_list(), 0)
    poll.until(lambda: p.route_shown()[0] == "12а", 5.0, "12а to show")

    ctx.step("the link is a link, described, and its action opens the window")
    link = p.control(Role.LINK, LINK % len(stops_12a))
    check(a11y.has_state(a11y.fresh(link), State.FOCUSABLE), "the link cannot take the focus")
    check(link.get_description(), "the link has no description")
    a11y_act.do_action(link, "Press")
    win = p.wait_dialog(title("12а"))
    wait_rows(win, stops_12a, "the list to hold the stops of 12а")
    return win


def test_route_stops_through_accessibility_tree(ctx):
    """A route's stops through the accessibility tree alone: the link, the route box, the field, "Сюда", "Закрыть\""""
    p = ctx.launch()
    pointer = x11.pointer_at()
    stops_12a = route_stops(ctx, "12а")

    win = open_through_tree(ctx, p, stops_12a)

    ctx.step("the route box's text set to 39 shows route 39")
    route_box = a11y.find(win, Role.COMBO_BOX)
    edit = next(c for c in a11y.children(a11y.fresh(route_box)) if a11y.role(c) in (Role.TEXT, Role.ENTRY))
    a11y_act.set_text(edit, "39")
    win = p.wait_dialog(title("39"))
    wait_rows(win, route_stops(ctx, "39"), "the list to hold the stops of 39")

    ctx.step("the field's text narrows the list; the row chosen and \"Сюда\" search between the two stops")
    field = a11y.find(win, None, "Найти остановку маршрута")
    a11y_act.set_text(field, "Пирог")
    wait_rows(win, ["Пирогова"], "the list to narrow to Пирогова")
    stops_list, _ = stop_rows(win)
    a11y_act.select_row(stops_list, 0)
    a11y_act.do_action(a11y.find(win, Role.PUSH_BUTTON, "Сюда"), "Press")
    poll.until(lambda: not p.checked(SINGLE_MODE), 5.0, "two-stop mode")
    wait_box_text(p, 2, "Пирогова", "the second box to take the stop")
    equal(p.box_text(1), "Бахметьева", "the first box")
    p.wait_results(["12а"], "1")

    ctx.step("\"Закрыть\" by its action closes the window")
    a11y_act.do_action(a11y.find(a11y.fresh(win), Role.PUSH_BUTTON, "Закрыть"), "Press")
    poll.until(lambda: window_gone(p, "39"), 5.0, "the route's window to close")
    equal(x11.pointer_at(), pointer, "pointer position (nothing moved it)")


@pytest.mark.orca
def test_orca_route_stops_by_keyboard(ctx):
    """Orca: the route's stops opened by keyboard are heard with the route's ends and count; rows by their stops' names"""
    # Imported here, so the screen reader's scenarios keep their own place in the run.
    from scenarios.test_orca import focused_name, heard, launch_heard, reader, tab_to, tab_to_list, press_and_hear
    stops_12a = route_stops(ctx, "12а")
    folder = ctx.folder()
    folder.write_options("[program]\nselect=1\nfirst=21\nsecond=21\n")  # Бахметьева: only 12а
    # Orca names the window as it activates, but now and then only the focused box: either will do here.
    p, _ = launch_heard(ctx, folder, until="Первая остановка")
    p.wait_results(["12а"], "1")

    ctx.step("12а chosen in the list; Tab past its code to the stops link")
    tab_to_list(ctx, p, 6, "1 item")
    press_and_hear(ctx, "space", until=TERMINALS_12A)
    tab_to(ctx, p, Role.LINK, "12а", tabs=1)
    said = tab_to(ctx, p, Role.LINK, LINK % len(stops_12a), tabs=1)
    check(heard(said, "%s link" % (LINK % len(stops_12a))), "the stops link not heard as a link: %r" % said)

    ctx.step("Return opens the window: its title, the route's ends and its count heard as it comes up")
    r = reader(ctx)
    mark = r.mark()
    x11.key("Return")
    p.wait_dialog(title("12а"))
    r.wait_said(mark, "Остановок: %d." % len(stops_12a))
    said = r.settle(mark)
    ctx.step("opened: Orca said %r" % (said,))
    check(heard(said, title("12а")), "the title not heard: %r" % said)
    check(heard(said, TERMINALS_12A), "the terminals not heard: %r" % said)
    poll.until(lambda: any(n == "Найти остановку маршрута" for _, n in focused_name(p)), 5.0,
               "the field to hold the focus (focused: %r)" % (focused_name(p),))

    ctx.step("Down into the list, Down again: the next row heard by its stop's name")
    press_and_hear(ctx, "Down", until="Остановки маршрута")
    said = press_and_hear(ctx, "Down", until=stops_12a[1])
    check(heard(said, stops_12a[1]), "the second stop not heard: %r" % said)


def stops_links_by_code(journeys):
    """The journeys window's links to all the stops of each route it shows, by the route's code:
    each on the line of its code."""
    links = poll.until(lambda: (lambda l: l if len(l) == 4 else None)(shown_links(journeys)), 5.0,
                       "two routes, each with its stops link")
    codes = {a11y.extents(l)[1]: a11y.name(l) for l in links if not a11y.name(l).startswith(ALL_STOPS)}
    stops = {a11y.extents(l)[1]: l for l in links if a11y.name(l).startswith(ALL_STOPS)}
    equal(sorted(codes), sorted(stops), "the lines of the codes and of their stops links")
    return {codes[y]: stops[y] for y in codes}


def test_route_stops_from_journeys_window(ctx):
    """Beside each route of a journey its stops open, by a click and by the keyboard, in the one route window"""
    p = ctx.launch()
    ctx.step("Бахметьева + Репное, then the journeys: 12а, there 16в")
    find_without_direct_route(p)
    p.click_acc(p.control(Role.LINK, "Как доехать с пересадкой"))
    journeys = p.wait_dialog(JOURNEYS)

    by_code = stops_links_by_code(journeys)
    equal(sorted(by_code), ["12а", "16в"], "the routes of the journey")
    stops_16v = route_stops(ctx, "16в")
    equal(a11y.name(by_code["16в"]), LINK % len(stops_16v), "the stops link of 16в")

    ctx.step("Tab past 12а to its stops link, Return: the route's window shows 12а")
    link_12a = by_code["12а"]
    poll.until(lambda: a11y.has_state(a11y.fresh(journey_rows(journeys)[0]), State.FOCUSED), 5.0,
               "the journeys to take the focus")
    x11.key("Tab", "Tab")
    poll.until(lambda: a11y.has_state(a11y.fresh(link_12a), State.FOCUSED), 5.0,
               "the stops link of 12а to take the focus")
    x11.key("Return")
    win = p.wait_dialog(title("12а"))
    wait_rows(win, route_stops(ctx, "12а"), "the list to hold the stops of 12а")
    x11.key("Escape")
    poll.until(lambda: window_gone(p, "12а"), 5.0, "Escape to close the route's window")

    ctx.step("a click on 16в's link opens its stops; the journeys stay")
    x11.run(["xdotool", "windowactivate", "--sync", str(x_window(p, JOURNEYS))])
    x11.click_at(*a11y.centre(a11y.fresh(by_code["16в"])))
    win = p.wait_dialog(title("16в"))
    wait_rows(win, stops_16v, "the list to hold the stops of 16в")
    check(any(a11y.name(d) == JOURNEYS for d in p.dialogs()), "the journeys window went with the click")
    equal(sum(1 for d in p.dialogs() if a11y.name(d).startswith("Маршрут ")), 1, "route windows open")


def test_route_window_reaches_the_screen_as_it_opens(ctx):
    """The route's window, beside the main window, is on the screen drawn whole as soon as it opens"""
    p = ctx.launch()
    choose_stop(p, 1, "Бах", "Бахметьева")
    find(p, ["12а"], "1")
    click_result(p, "12а")
    wait_route_shown(p, "12а", TERMINALS_12A)
    p.click_acc(poll.until(lambda: next(iter(showing_links(p, LINK % len(route_stops(ctx, "12а")))), None), 5.0,
                           "the link to show"))
    p.wait_dialog(title("12а"))
    wid = x_window(p, title("12а"))
    shown = poll.until(lambda: (lambda s: s if s >= 0.99 else None)(shots.shown_share(wid)), 1.0,
                       "the screen to show the window as it draws itself")
    ctx.step("the screen shows %.1f %% of the window's own picture" % (100 * shown))
    mx, my, mw, mh = x11.geometry(p.window)
    x, y, w, h = x11.geometry(wid)
    ctx.step("the window %r beside the main window %r" % ((x, y, w, h), (mx, my, mw, mh)))
