"""Journeys with changes: the link under "нет прямых" and the window it opens."""

import pytest

from harness import a11y, a11y_act, poll, x11
from harness.a11y import Role, State
from scenarios.common import SINGLE_MODE, check, choose_stop, equal, press, set_single_mode, wait_box_text

LINK = "Как доехать с пересадкой"
WINDOW = "С пересадкой: Бахметьева → Репное"
JOURNEY = "12а до «Вокзал Воронеж I», там 16в"


def journeys_window_gone(p):
    return not any(a11y.name(d) == WINDOW for d in p.dialogs())


def journey_rows(win):
    lists = a11y.find_all(a11y.fresh(win), Role.LIST)
    check(len(lists) == 1, "expected one list of journeys, found %d" % len(lists))
    return lists[0], [a11y.name(i) for i in a11y.children(a11y.fresh(lists[0]))]


ALL_STOPS = "Все остановки ("


def shown_links(win):
    """The links the window shows for the chosen journey, top to bottom."""
    links = [l for l in a11y.find_all(a11y.fresh(win), Role.LINK) if a11y.has_state(l, State.SHOWING)]
    return sorted(links, key=lambda l: a11y.extents(l)[1])


def shown_codes(win):
    """The route codes the window shows for the chosen journey, top to bottom."""
    return [l for l in shown_links(win) if not a11y.name(l).startswith(ALL_STOPS)]


def x_window(p, title):
    def mapped():
        for wid in x11.windows_of_pid(p.proc.pid):
            if x11.window_name(wid) == title and x11.map_state(wid) == "IsViewable":
                return wid
        return None
    return poll.until(mapped, 5.0, "the window %r to be mapped" % title)


def wait_in_place(wid, acc):
    poll.until(lambda: tuple(x11.geometry(wid)) == tuple(a11y.extents(a11y.fresh(acc))), 5.0,
               "the journeys window's place on screen and in the accessibility tree to agree")


def no_direct_route(p):
    equal(p.route_shown(), ("", ""), "the result frame's labels")
    p.wait_results([], "нет прямых")


def find_without_direct_route(p):
    """Through the accessibility tree: two-stop mode, Бахметьева and Репное, Find; no direct route."""
    a11y_act.do_action(p.control(Role.CHECK_BOX, SINGLE_MODE), "Toggle")
    poll.until(lambda: p.box_enabled(2), 5.0, "the second box to be enabled")
    a11y_act.set_text(p.box_edit(1), "Бахметьева")
    a11y_act.set_text(p.box_edit(2), "Репное")
    wait_box_text(p, 2, "Репное", "the second box to take the stop")
    a11y_act.do_action(p.control(Role.PUSH_BUTTON, "Найти"), "Press")
    no_direct_route(p)


@pytest.mark.address
def test_journeys_through_pointer(ctx):
    """Under "нет прямых" the link opens the journeys; a code opens its page; Escape and a new Find close them"""
    folder = ctx.folder()
    p = ctx.launch(folder)
    ctx.step("no link while Find has direct routes")
    check(not [l for l in a11y.find_all(a11y.fresh(p.frame), Role.LINK, LINK) if a11y.has_state(l, State.SHOWING)],
          "the link shows after the start-up Find")

    ctx.step("Бахметьева + Репное: no direct route, and the link in the empty result frame")
    set_single_mode(p, False)
    choose_stop(p, 1, "Бах", "Бахметьева")
    choose_stop(p, 2, "Реп", "Репное")
    press(p, "Найти")
    no_direct_route(p)
    link = poll.until(lambda: next((l for l in a11y.find_all(a11y.fresh(p.frame), Role.LINK, LINK)
                                    if a11y.has_state(l, State.SHOWING)), None), 5.0, "the link to show")
    fx, fy, fw, fh = a11y.extents(a11y.fresh(p.panel("Результат")))
    lx, ly, lw, lh = a11y.extents(a11y.fresh(link))
    check(fx <= lx and lx + lw <= fx + fw and fy <= ly and ly + lh <= fy + fh,
          "the link %r lies outside the result frame %r" % ((lx, ly, lw, lh), (fx, fy, fw, fh)))

    ctx.step("a click on the link opens the window beside the main window, the result frame in sight")
    p.click_acc(link)
    win = p.wait_dialog(WINDOW)
    wid = x_window(p, WINDOW)
    wait_in_place(wid, win)
    fx, fy, fw, fh = a11y.extents(a11y.fresh(p.panel("Результат")))
    wx, wy, ww, wh = x11.geometry(x11.frame_of(wid))
    check(wx >= fx + fw or wx + ww <= fx or wy >= fy + fh or wy + wh <= fy,
          "the window %r covers the result frame %r" % ((wx, wy, ww, wh), (fx, fy, fw, fh)))
    _, rows = journey_rows(win)
    equal(rows, [JOURNEY], "journeys")
    codes = shown_codes(win)
    equal([a11y.name(c) for c in codes], ["12а", "16в"], "route codes of the chosen journey")

    ctx.step("a click on 16в hands its page to the browser")
    x11.click_at(*a11y.centre(a11y.fresh(codes[1])))
    poll.until(lambda: folder.opened(), 5.0, "an address to be handed over")
    equal(folder.opened(), [[ctx.site + "/list/16v"]], "addresses handed over")

    ctx.step("Escape closes it")
    x11.click_at(*a11y.centre(a11y.fresh(journey_rows(win)[0])))
    x11.key("Escape")
    poll.until(lambda: journeys_window_gone(p), 5.0, "the journeys window to close")
    check(p.running(), "the program ended with the journeys window")

    ctx.step("opened again, a new Find closes it")
    p.click_acc(link)
    p.wait_dialog(WINDOW)
    press(p, "Найти")
    poll.until(lambda: journeys_window_gone(p), 5.0, "Find to close the journeys window")
    no_direct_route(p)


@pytest.mark.address
def test_journeys_through_accessibility_tree(ctx):
    """The journeys through the accessibility tree alone: the link, a row chosen, a code and "Закрыть" by their actions"""
    folder = ctx.folder()
    p = ctx.launch(folder)
    pointer = x11.pointer_at()

    ctx.step("two stops set as text, Find by its action: no direct route")
    find_without_direct_route(p)

    ctx.step("the link is a link, described, and its action opens the journeys")
    link = p.control(Role.LINK, LINK)
    check(a11y.has_state(a11y.fresh(link), State.FOCUSABLE), "the link cannot take the focus")
    check(link.get_description(), "the link has no description")
    a11y_act.do_action(link, "Press")
    win = p.wait_dialog(WINDOW)
    journeys, rows = journey_rows(win)
    equal(rows, [JOURNEY], "journeys")
    equal(a11y.name(journeys), "Варианты с пересадкой", "name of the list of journeys")

    ctx.step("the row chosen through the list's selection shows both routes and their terminals")
    a11y_act.select_row(journeys, 0)
    poll.until(lambda: a11y_act.selected_rows(journeys) == [0], 5.0, "the journey to be selected")
    codes = shown_codes(win)
    equal([a11y.name(c) for c in codes], ["12а", "16в"], "route codes of the chosen journey")
    labels = [a11y.name(l) for l in a11y.find_all(a11y.fresh(win), Role.LABEL) if a11y.has_state(l, State.SHOWING)]
    check("Жел. Вокзал — Пирогова — Комарова" in labels, "the terminals of 12а are not shown: %r" % labels)
    check("пересадка: «Вокзал Воронеж I»" in labels, "the change stop is not shown: %r" % labels)

    ctx.step("a code's action opens its page; \"Закрыть\" by its action closes the window")
    a11y_act.do_action(codes[0], "Press")
    poll.until(lambda: folder.opened(), 5.0, "an address to be handed over")
    equal(folder.opened(), [[ctx.site + "/list/12a"]], "addresses handed over")
    a11y_act.do_action(a11y.find(win, Role.PUSH_BUTTON, "Закрыть"), "Press")
    poll.until(lambda: journeys_window_gone(p), 5.0, "the journeys window to close")
    no_direct_route(p)
    equal(x11.pointer_at(), pointer, "pointer position (nothing moved it)")
