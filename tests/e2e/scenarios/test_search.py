"""The searchable window: start state, modes, Find, typing into the stop boxes."""

from harness import a11y, poll, shots, x11
from harness.a11y import Role, State
from harness.program import TITLE
from scenarios.common import (FIRST_STOP, FIRST_STOP_CODES, SINGLE_MODE, check, choose_stop, equal, find,
                              press, set_single_mode, stop_names, type_into_box, wait_box_text, wait_route_shown)


def test_start_without_settings(ctx):
    """A first start shows the whole table in both boxes and searches the first stop"""
    p = ctx.launch()
    names = stop_names(ctx)
    equal(len(names), 290, "stops in the shipped table")

    ctx.step("both boxes list every stop in table order")
    first, second = p.box_entries(1), p.box_entries(2)
    equal(first, names, "entries of the first stop box")
    equal(second, names, "entries of the second stop box")
    # The table's own order, not a sorted one.
    equal(first[0], FIRST_STOP, "first entry")
    equal(first[21], "Бахметьева", "entry 21")
    equal(first.index("пл. Заставы"), first.index("Пятерочка (9 Января)") + 1, "place of \"пл. Заставы\"")
    equal(first[-1], "Ярмарка стройматериалов", "last entry")
    equal(p.total_text(), "290", "\"Всего в базе:\"")

    ctx.step("single-stop mode on the first stop")
    check(p.checked(SINGLE_MODE), "\"По одной остановке\" is not checked")
    check(p.box_enabled(1), "the first stop box is disabled")
    check(not p.box_enabled(2), "the second stop box is enabled in single-stop mode")
    equal(p.box_text(1), FIRST_STOP, "first stop box")
    equal(p.box_text(2), FIRST_STOP, "second stop box")

    ctx.step("the start-up search lists the first stop's routes, sorted")
    p.wait_results(FIRST_STOP_CODES, "10")
    equal(p.route_shown(), ("", ""), "result frame before any route is chosen")

    ctx.step("the window: title, size, centred")
    equal(x11.window_name(p.window), TITLE, "window title")
    x, y, w, h = x11.geometry(p.window)
    equal((w, h), (491, 593), "client area")
    frame_x, frame_y, frame_w, frame_h = x11.geometry(x11.frame_of(p.window))
    for start, size, screen, axis in ((frame_x, frame_w, ctx.session.width, "x"),
                                      (frame_y, frame_h, ctx.session.height, "y")):
        check(abs(start + size / 2 - screen / 2) <= 25,
              "window not centred along %s: frame at %d, size %d" % (axis, start, size))


def test_mode_switching(ctx):
    """Unchecking and checking the mode moves and locks the second box, searching nothing"""
    p = ctx.launch()
    ctx.step("in single-stop mode the second box follows the first at once")
    choose_stop(p, 1, "Бах", "Бахметьева")
    wait_box_text(p, 2, "Бахметьева", "the second box to follow the first")
    equal(p.results(), FIRST_STOP_CODES, "results before \"Найти\"")

    ctx.step("unchecking enables the second box on the table's first stop, without a search")
    set_single_mode(p, False)
    poll.until(lambda: p.box_enabled(2), 5.0, "the second box to be enabled")
    wait_box_text(p, 2, FIRST_STOP, "the second box to move to the first stop")
    equal(p.box_text(1), "Бахметьева", "first box after unchecking")
    equal((p.results(), p.count_text()), (FIRST_STOP_CODES, "10"), "results after unchecking")

    ctx.step("checking again disables the second box and leaves it where it is")
    set_single_mode(p, True)
    poll.until(lambda: not p.box_enabled(2), 5.0, "the second box to be disabled")
    equal(p.box_text(2), FIRST_STOP, "second box after checking")
    equal(p.results(), FIRST_STOP_CODES, "results after checking")

    ctx.step("\"Найти\" copies the first stop into the second box and lists its one route")
    find(p, ["12а"], "1")
    wait_box_text(p, 2, "Бахметьева", "Find to copy the first stop into the second box")
    check(not p.box_enabled(2), "the second box became enabled in single-stop mode")


def test_find_on_two_stops(ctx):
    """"Найти" in two-stop mode lists the common routes, each matching pair once"""
    p = ctx.launch()
    set_single_mode(p, False)
    choose_stop(p, 1, "Бах", "Бахметьева")
    choose_stop(p, 2, "Мира", "Мира")
    equal(p.box_text(1), "Бахметьева", "first box is independent of the second")
    ctx.step("Бахметьева + Мира: 12а twice")
    find(p, ["12а", "12а"], "2")

    ctx.step("a new stop changes nothing until \"Найти\"")
    choose_stop(p, 2, "Реп", "Репное")
    poll.holds(lambda: p.results() == ["12а", "12а"], 0.3, "the old results")
    ctx.step("Бахметьева + Репное: no direct route")
    find(p, [], "нет прямых")

    ctx.step("Волгоградская + Баррикадная: \"65 \" does not match \"65\"")
    choose_stop(p, 1, "Волгог", "Волгоградская")
    choose_stop(p, 2, "Барр", "Баррикадная")
    find(p, ["136в", "2н", "3б", "41", "6", "6м", "91"], "7")

    ctx.step("the same stop twice: a code twice on its line is listed four times")
    choose_stop(p, 1, "Мира", "Мира")
    choose_stop(p, 2, "Мира", "Мира")
    find(p, ["12а", "12а", "12а", "12а", "49б", "49м", "67", "68", "76а", "8"], "10")


def test_typed_completion(ctx):
    """Typed Cyrillic completes to the first stop that begins with it, in any letter case"""
    p = ctx.launch()
    ctx.step("\"бах\" completes to Бахметьева, the completed part highlighted")
    type_into_box(p, 1, "бах")
    wait_box_text(p, 1, "Бахметьева", "completion of \"бах\"")
    equal(p.box_highlight(1), (3, 10), "highlighted part of the first box")
    wait_box_text(p, 2, "Бахметьева", "the second box to follow the completion")

    ctx.step("further typing replaces the highlighted part and completes again")
    x11.type_text("м")
    poll.until(lambda: p.box_text(1) == "Бахметьева" and p.box_highlight(1) == (4, 10), 5.0,
               "the completion to continue after \"м\"")
    find(p, ["12а"], "1")

    ctx.step("\"Волг\" completes to the first of Волгоградская and Волгодонская in the table")
    type_into_box(p, 1, "Волг")
    wait_box_text(p, 1, "Волгоградская", "completion of \"Волг\"")
    x11.type_text("од")
    wait_box_text(p, 1, "Волгодонская", "completion of \"Волгод\"")
    wait_box_text(p, 2, "Волгодонская", "the second box to follow")

    ctx.step("a text no stop begins with leaves no stop chosen; \"Найти\" says so")
    type_into_box(p, 1, "Щщ")
    wait_box_text(p, 1, "Щщ", "the unmatched text to stay as typed")
    wait_box_text(p, 2, "", "the second box to follow the empty choice")
    press(p, "Найти")
    p.wait_results([], "0")
    check(p.running(), "the program ended after searching with no stop chosen")
    wait_route_shown(p, "", "Нет остановки «Щщ»")


def test_backspace_leaves_no_stop(ctx):
    """Backspace removes the highlighted completion, or the letter before the caret, and chooses no stop"""
    p = ctx.launch()
    ctx.step("Backspace over a letter before the caret")
    type_into_box(p, 1, "Бах")
    wait_box_text(p, 1, "Бахметьева", "completion of \"Бах\"")
    x11.key("End", "BackSpace")
    wait_box_text(p, 1, "Бахметьев", "Backspace to delete the last letter")
    wait_box_text(p, 2, "", "the second box to follow the empty choice")

    ctx.step("Backspace over the highlighted completion")
    type_into_box(p, 1, "Бах")
    wait_box_text(p, 1, "Бахметьева", "completion of \"Бах\"")
    wait_box_text(p, 2, "Бахметьева", "the second box to follow the completion")
    x11.key("BackSpace")
    wait_box_text(p, 1, "Бах", "Backspace to delete the highlighted completion")
    wait_box_text(p, 2, "", "the second box to follow the empty choice")
    ctx.step("typing on completes again")
    x11.type_text("м")
    wait_box_text(p, 1, "Бахметьева", "completion after Backspace")
    find(p, ["12а"], "1")


def stop_codes(ctx, stop):
    """The route codes of a stop in the shipped table, in the order the result list keeps."""
    with open(ctx.source("src", "stops", "stops.txt"), encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\r\n").split("|")
            if fields[0] == stop:
                return sorted(fields[1:])
    raise AssertionError("no stop %r in the shipped table" % stop)


def wait_match_list(p, best):
    """Waits for the stop box's list of matches, its best entry current, and returns its entries."""
    def shown():
        for lst in a11y.find_all(a11y.fresh(p.app), Role.LIST, where=lambda l: a11y.has_state(l, State.SHOWING)):
            items = a11y.children(a11y.fresh(lst))
            if items and a11y.name(items[0]) == best and a11y.has_state(items[0], State.SELECTED):
                return [a11y.name(i) for i in items]
        return None
    return poll.until(shown, 5.0, "the list of matches with %r current" % best)


def test_typed_however_found_with_return(ctx):
    """A text typed on the other layout, or a word from inside a name, finds the stop with Return"""
    p = ctx.launch()
    ctx.step("\",f[vtnmtdf\" (Бахметьева on the Latin layout) drops down Бахметьева; Return takes it")
    type_into_box(p, 1, ",f[vtnmtdf")
    wait_match_list(p, "Бахметьева")
    equal(p.box_text(1), ",f[vtnmtdf", "the typed text while the list is open")
    x11.key("Return")
    wait_box_text(p, 1, "Бахметьева", "Return to take the current match")
    wait_box_text(p, 2, "Бахметьева", "the second box to follow")
    find(p, ["12а"], "1")

    berezka = "Ателье \"Березка\" (Пешестрелецкая)"
    ctx.step("a word from inside a name: \"Пешестрелецкая\"")
    type_into_box(p, 1, "Пешестрелецкая")
    wait_match_list(p, berezka)
    x11.key("Return")
    wait_box_text(p, 1, berezka, "Return to take the current match")
    codes = stop_codes(ctx, berezka)
    find(p, codes, str(len(codes)))


FIRST_BOX = "Первая остановка"


def shown_match_list(p):
    """The first stop box's list of matches while it shows (named as the box): the list and its entries."""
    for lst in a11y.find_all(a11y.fresh(p.app), Role.LIST, FIRST_BOX, where=lambda l: a11y.has_state(l, State.SHOWING)):
        items = a11y.children(a11y.fresh(lst))
        if items:
            return lst, items
    return None


def match_list_window(p):
    """The X window of the list of matches while it shows: a mapped override-redirect window of the program."""
    for wid in x11.windows_of_pid(p.proc.pid):
        info = x11.run(["xwininfo", "-id", str(wid)], check=False)
        if "IsViewable" in info and "Override Redirect State: yes" in info and x11.geometry(wid)[3] > 20:
            return wid
    return None


def current_entries(p):
    """The names of the list's entries that are current (selected)."""
    shown = shown_match_list(p)
    return [a11y.name(i) for i in shown[1] if a11y.has_state(a11y.fresh(i), State.SELECTED)] if shown else None


def test_match_list_read_as_the_boxs_own_list(ctx):
    """The list of matches in the accessibility tree: named as its box, an entry a stop, the current one selected"""
    p = ctx.launch()
    ctx.step("\"невского\" (no name begins with it) typed into the first box")
    type_into_box(p, 1, "невского")
    lst, items = poll.until(lambda: shown_match_list(p), 5.0, "the list of matches to show")
    names = [a11y.name(i) for i in items]
    ctx.step("the list %r: %r" % (a11y.name(lst), names))
    check(len(names) >= 3 and all("Невского" in n for n in names), "the entries: %r" % names)
    check(all(a11y.role(i) == Role.LIST_ITEM for i in items), "an entry is not a list item")
    equal(current_entries(p), names[:1], "the current entry as the list opens")
    check(a11y.has_state(p.box_edit(1), State.FOCUSED), "the box's edit lost the focus to the list")

    ctx.step("Down, Down, Up: the current entry follows, the typed text stays")
    for key, current in (("Down", 1), ("Down", 2), ("Up", 1)):
        x11.key(key)
        poll.until(lambda: current_entries(p) == [names[current]], 5.0, "%s to make %r current" % (key, names[current]))
    equal(p.box_text(1), "невского", "the typed text while the list is open")
    check(a11y.has_state(p.box_edit(1), State.FOCUSED), "the box's edit lost the focus to the list")

    ctx.step("Return takes the current entry")
    x11.key("Return")
    wait_box_text(p, 1, names[1], "Return to take the current entry")
    poll.until(lambda: shown_match_list(p) is None, 5.0, "the list to close")


def test_match_list_reaches_the_screen_as_it_drops_down(ctx):
    """The list of matches is on the screen, drawn whole, as soon as it drops down"""
    p = ctx.launch()
    type_into_box(p, 1, "невского")
    wid = poll.until(lambda: match_list_window(p), 5.0, "the list of matches to drop down")
    shown = poll.until(lambda: (lambda s: s if s >= 0.99 else None)(shots.shown_share(wid)), 1.0,
                       "the screen to show the list as it draws itself")
    ctx.step("the screen shows %.1f %% of the list's own picture" % (100 * shown))
    x, y, w, h = x11.geometry(wid)
    check(any(sum(c) < 200 for c in x11.screen_pixels(x, y, w, h).region(x, y, w, h)), "no text on the list")
