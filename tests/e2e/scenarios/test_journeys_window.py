"""The journeys window as a rider reads it: it stands still as the current row moves, and its rows
read whole in their columns at the size it opens at, on the plain, the dark and the scaled desktop."""

import pytest

from harness import a11y, a11y_act, poll, x11
from harness.a11y import Role, State
from scenarios.common import check, equal, stop_names
from scenarios.test_peresadki import wait_in_place

LINK = "Как доехать с пересадкой"
JOURNEYS = "Варианты с пересадкой"


def journeys_x_window(p):
    """The journeys window's X window once mapped (xprop escapes the quotes of a stop's name)."""
    def mapped():
        for wid in x11.windows_of_pid(p.proc.pid):
            if (x11.window_name(wid) or "").startswith("С пересадкой: ") and x11.map_state(wid) == "IsViewable":
                return wid
        return None
    return poll.until(mapped, 5.0, "the journeys window to be mapped")


def open_journeys(ctx, a, b, placed=True):
    """Starts the program on two stops no route joins, opens their journeys by the link; returns the
    program, the window in the accessibility tree, its X window and its list. placed: wait until the
    window's place on screen and in the accessibility tree agree (at 200 % they never do: the tree
    gives the window's own pixels)."""
    names = stop_names(ctx)
    folder = ctx.folder()
    folder.write_options("[program]\nselect=0\nfirst=%d\nsecond=%d\n" % (names.index(a), names.index(b)))
    p = ctx.launch(folder)
    p.wait_results([], "нет прямых")
    link = poll.until(lambda: next((l for l in a11y.find_all(a11y.fresh(p.frame), Role.LINK, LINK)
                                    if a11y.has_state(l, State.SHOWING)), None), 5.0, "the link to show")
    # By its action: at 200 % the pointer would need the window's place in device pixels.
    a11y_act.do_action(link, "Press")
    title = "С пересадкой: %s → %s" % (a, b)
    win = p.wait_dialog(title)
    wid = journeys_x_window(p)
    if placed:
        wait_in_place(wid, win)
    journeys = a11y.find(win, Role.LIST, JOURNEYS)
    poll.until(lambda: current_row(journeys) is not None, 5.0, "the first row to be current")
    return p, win, wid, journeys


def current_row(journeys):
    """(index, item) of the list's selected row, or None."""
    for i, item in enumerate(a11y.children(a11y.fresh(journeys))):
        if a11y.has_state(item, State.SELECTED):
            return i, item
    return None


def inside(inner, outer):
    ix, iy, iw, ih = inner
    ox, oy, ow, oh = outer
    return ox <= ix and oy <= iy and ix + iw <= ox + ow and iy + ih <= oy + oh


def side_scroll_bars(acc):
    """Horizontal scroll bars showing inside acc."""
    return [s for s in a11y.find_all(a11y.fresh(acc), Role.SCROLL_BAR, prune=False)
            if a11y.has_state(s, State.HORIZONTAL) and a11y.has_state(s, State.SHOWING)]


def test_journeys_window_stands_still_under_the_keys(ctx):
    """Down, Up, Page Down and End move the current row of 152: the list and the window keep their place and size, the row stays in view"""
    p, win, wid, journeys = open_journeys(ctx, "Никитинская библиотека", "Театральная")
    rows = len(a11y.children(a11y.fresh(journeys)))
    check(rows > 100, "expected the 152 rows of the pair, found %d" % rows)
    window, place = x11.geometry(wid), a11y.extents(a11y.fresh(journeys))
    ctx.step("the window %r, its list %r" % (tuple(window), tuple(place)))
    at = 0
    for key in ["Down"] * 12 + ["Up"] * 3 + ["Next"] * 3 + ["End", "Up"]:
        x11.key(key)
        if key == "End":
            want = lambda i: i == rows - 1
        elif key == "Next":
            want = lambda i, before=at: i > before + 1
        else:
            want = lambda i, before=at, step=(1 if key == "Down" else -1): i == before + step
        at, item = poll.until(lambda: (lambda c: c if c and want(c[0]) else None)(current_row(journeys)),
                              5.0, "the current row to move on %s" % key)
        shown = a11y.extents(a11y.fresh(item))
        ctx.step("%s: row %d at %r" % (key, at, tuple(shown)))
        equal(tuple(a11y.extents(a11y.fresh(journeys))), tuple(place), "the list's place after %s" % key)
        equal(tuple(x11.geometry(wid)), tuple(window), "the window's place and size after %s" % key)
        check(inside(shown, place), "row %d %r is out of the list's view %r after %s" % (at, shown, place, key))


def check_two_change_rows_whole(ctx, placed=True):
    p, win, wid, journeys = open_journeys(ctx, "Кафе \"Мельник\" (Лизюкова)", "Сельмаш", placed)
    wx, wy, ww, wh = x11.geometry(wid)
    sx, sy, sw, sh = x11.geometry(x11.root_window())
    ctx.step("the window at %d, %d: %d x %d on a %d x %d screen" % (wx, wy, ww, wh, sw, sh))
    check(ww <= sw, "the window is wider than the screen")
    equal(side_scroll_bars(win), [], "scroll bars to the side")
    place = a11y.extents(a11y.fresh(journeys))
    check(inside(place, a11y.extents(a11y.fresh(win))), "the list %r runs out of its window" % (place,))
    # Each row of the list is a whole sentence, its columns in order.
    first = a11y.name(current_row(journeys)[1])
    check(" до " in first and first.count(", там ") == 2, "a two-change row as a rider reads it: %r" % first)
    ctx.step("the first row: %r" % first)
    # "Показать все" brings in the rest; still nothing to the side, nothing moved.
    show_all = a11y.find(win, Role.PUSH_BUTTON, "Показать все")
    a11y_act.do_action(show_all, "Press")
    poll.until(lambda: len(a11y.children(a11y.fresh(journeys))) > 300, 5.0, "every row to join the list")
    equal(side_scroll_bars(win), [], "scroll bars to the side with every row listed")
    equal(tuple(a11y.extents(a11y.fresh(journeys))), tuple(place), "the list's place with every row listed")


def test_journeys_window_two_change_rows_whole(ctx):
    """Two-change rows read whole at the window's opening size: no scroll to the side, the window within the screen"""
    check_two_change_rows_whole(ctx)


@pytest.mark.dark
def test_dark_scheme_journeys_window_two_change_rows_whole(ctx):
    """On a dark colour scheme two-change rows read whole at the window's opening size"""
    check_two_change_rows_whole(ctx)


@pytest.mark.scaled
def test_scaled_screen_journeys_window_two_change_rows_whole(ctx):
    """At 200 % two-change rows read whole at the window's opening size, the window within the screen"""
    check_two_change_rows_whole(ctx, placed=False)
