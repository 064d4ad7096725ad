"""Every window as a sighted rider sees it: text at 4.5:1, control borders and the focus mark at 3:1,
measured on the screen's pixels; the focus seen at every Tab; the windows opened from the main one
standing clear of its "Результат" frame."""

import pytest

from harness import a11y, a11y_act, poll, shots, x11
from harness.a11y import Role, State
from scenarios.common import check, choose_stop, click_result, find, wait_route_shown
from scenarios.test_looks import contrast
from scenarios.test_peresadki import LINK as JOURNEYS_LINK, WINDOW as JOURNEYS, find_without_direct_route, x_window
from scenarios.test_route_stops import (LINK as STOPS_LINK, TERMINALS_12A, route_stops, showing_links,
                                        stops_links_by_code, title)

TEXT = 4.5
MARK = 3.0
# Roles whose name is the text they draw.
TEXT_ROLES = (Role.LABEL, Role.LINK, Role.PUSH_BUTTON, Role.CHECK_BOX, Role.LIST_ITEM)
# Roles of the controls whose outline tells the rider where they are.
BORDERED = (Role.PUSH_BUTTON, Role.CHECK_BOX, Role.COMBO_BOX)


class Window:
    """One window of the program on the screen: its X window, its frame in the accessibility tree
    and the scale from the tree's places (the window's own pixels) to the screen's."""

    def __init__(self, wid, acc, scale):
        self.wid, self.acc, self.scale = wid, acc, scale

    def device(self, area):
        """A place from the accessibility tree on the screen."""
        x, y, _, _ = x11.geometry(self.wid)
        fx, fy, _, _ = a11y.extents(a11y.fresh(self.acc))
        ax, ay, aw, ah = area
        s = self.scale
        return x + (ax - fx) * s, y + (ay - fy) * s, aw * s, ah * s

    def shot(self):
        return shots.settled(self.wid)


def legibility(shot, area):
    """(ground, text, ratio): the area's commonest colour, the one that stands out most from it."""
    from collections import Counter
    counts = Counter(shot.region(*area))
    if not counts:
        return None, None, 21.0
    ground = counts.most_common(1)[0][0]
    text = max(counts, key=lambda c: contrast(c, ground))
    return ground, text, contrast(text, ground)


def showing(win, roles):
    return [a for a in a11y.find_all(a11y.fresh(win.acc), where=lambda a: a11y.role(a) in roles)
            if a11y.has_state(a, State.SHOWING) and a11y.extents(a)[2] > 0]


def text_failures(ctx, win, shot):
    bad = []
    for acc in showing(win, TEXT_ROLES):
        if not a11y.name(acc).strip():
            continue
        x, y, w, h = win.device(a11y.extents(acc))
        # What lies inside the window only: a row scrolled half out is measured where it shows.
        ox, oy = shot.origin
        area = (max(x, ox), max(y, oy), min(x + w, ox + shot.width) - max(x, ox), min(y + h, oy + shot.height) - max(y, oy))
        if area[2] <= 0 or area[3] <= 0:
            continue
        ground, text, ratio = legibility(shot, area)
        line = "%s %r: %s on %s, %.2f:1" % (a11y.role(acc).value_nick, a11y.name(acc), text, ground, ratio)
        ctx.step(line)
        if ratio < TEXT:
            bad.append(line)
    return bad


def border_failures(ctx, win, shot):
    """The left edge of each control's outline, half-way down, against the ground just outside."""
    bad = []
    s = win.scale
    for acc in showing(win, BORDERED) + showing(win, (Role.TEXT,)):
        if a11y.role(acc) == Role.TEXT and a11y.role(a11y.fresh(acc).get_parent()) == Role.COMBO_BOX:
            continue  # the box's own outline is measured
        if a11y.role(acc) == Role.TEXT and not a11y.has_state(acc, State.EDITABLE):
            continue  # the joke: no border by design
        if a11y.role(acc) == Role.PUSH_BUTTON and a11y.role(a11y.fresh(acc).get_parent()) == Role.COMBO_BOX:
            continue
        if not a11y.has_state(acc, State.ENABLED):
            continue  # a control that cannot be used (the second box in single-stop mode) is exempt
        x, y, w, h = win.device(a11y.extents(acc))
        mid = y + h // 2
        try:
            ground = shot.pixel(x - 2 * s, mid)
            edge = max(contrast(shot.pixel(x + dx, mid), ground) for dx in range(2 * s))
        except IndexError:
            continue
        line = "border of %s %r: %.2f:1 on %s" % (a11y.role(acc).value_nick, a11y.name(acc), edge, ground)
        ctx.step(line)
        if edge < MARK:
            bad.append(line)
    return bad


def open_journeys(p):
    find_without_direct_route(p)
    link = poll.until(lambda: next((l for l in a11y.find_all(a11y.fresh(p.frame), Role.LINK, JOURNEYS_LINK)
                                    if a11y.has_state(l, State.SHOWING)), None), 5.0, "the journeys link")
    a11y_act.do_action(link, "Press")
    acc = p.wait_dialog(JOURNEYS)
    return x_window(p, JOURNEYS), acc


def open_route(ctx, p):
    choose_stop(p, 1, "Бах", "Бахметьева")
    find(p, ["12а"], "1")
    click_result(p, "12а")
    wait_route_shown(p, "12а", TERMINALS_12A)
    p.click_acc(poll.until(lambda: next(iter(showing_links(p, STOPS_LINK % len(route_stops(ctx, "12а")))), None),
                           5.0, "the link to show"))
    acc = p.wait_dialog(title("12а"))
    return x_window(p, title("12а")), acc


def measure_every_window(ctx, scale):
    x11.pointer_to(0, 0)  # a link under the pointer would show its hover colour
    p = ctx.launch()
    bad = []
    main = Window(p.window, p.frame, scale)
    ctx.step("the main window")
    shot = main.shot()
    bad += text_failures(ctx, main, shot) + border_failures(ctx, main, shot)
    ctx.step("the journeys window")
    wid, acc = open_journeys(p)
    journeys = Window(wid, acc, scale)
    shot = journeys.shot()
    bad += text_failures(ctx, journeys, shot) + border_failures(ctx, journeys, shot)
    ctx.step("the route window, from the journeys window's link: no pointer, which a scaled screen would misplace")
    a11y_act.do_action(stops_links_by_code(acc)["12а"], "Press")
    route = Window(x_window(p, title("12а")), p.wait_dialog(title("12а")), scale)
    shot = route.shot()
    bad += text_failures(ctx, route, shot) + border_failures(ctx, route, shot)
    check(not bad, "below the contrast asked for:\n  " + "\n  ".join(bad))


def test_every_window_legible_light(ctx):
    """Light scheme: every text of every window at 4.5:1, every field, button and check box outlined at 3:1"""
    measure_every_window(ctx, 1)


@pytest.mark.dark
def test_every_window_legible_dark(ctx):
    """Dark scheme: every text of every window at 4.5:1, every field, button and check box outlined at 3:1"""
    measure_every_window(ctx, 1)


@pytest.mark.scaled
def test_every_window_legible_scaled(ctx):
    """At 200 %: every text of every window at 4.5:1, every field, button and check box outlined at 3:1"""
    measure_every_window(ctx, 2)


# --- the focus at every Tab ---------------------------------------------------

def focused_control(win):
    """The control with the keyboard focus in the window, as the rider sees it: a box for its edit,
    a list for its row."""
    def has_focus(a):
        return a11y.has_state(a11y.fresh(a), State.FOCUSED)
    found = [a for a in a11y.find_all(a11y.fresh(win.acc), where=has_focus) if a11y.role(a) != Role.LIST_ITEM]
    if not found:
        return None
    acc = found[-1]
    parent = a11y.fresh(acc).get_parent()
    if a11y.role(acc) == Role.TEXT and parent is not None and a11y.role(parent) == Role.COMBO_BOX:
        acc = parent
    return acc


def mark_around(before, after, area, width):
    """(share, weakest): of the band of width around area, the share of pixels that stand out at
    MARK from the ground they had before the Tab, and the weakest of those that changed."""
    x, y, w, h = area
    band, marked, weakest = 0, 0, 21.0
    for yy in range(y - width, y + h + width):
        for xx in range(x - width, x + w + width):
            if x <= xx < x + w and y <= yy < y + h:
                continue
            try:
                was, now = before.pixel(xx, yy), after.pixel(xx, yy)
            except IndexError:
                continue
            band += 1
            if now != was:
                weakest = min(weakest, contrast(now, was))
            if contrast(now, was) >= MARK:
                marked += 1
    return (marked / band if band else 0.0), weakest


def tab_through(ctx, win, steps):
    """Presses Tab steps times; after each, the band around the control that took the focus holds
    a mark the Tab drew there."""
    bad = []
    before = win.shot()
    last = None
    for n in range(steps):
        x11.key("Tab")
        acc = poll.until(lambda: (lambda a: a if a is not None and a11y.extents(a) != last else None)(
            focused_control(win)), 5.0, "the focus to move at Tab %d" % (n + 1))
        last = a11y.extents(acc)
        poll.idle(0.2)
        after = win.shot()
        share, weakest = mark_around(before, after, win.device(last), 2 * win.scale)
        line = "Tab %d: %s %r, %.0f %% of the ring drawn, at %.2f:1 at least" % (
            n + 1, a11y.role(acc).value_nick, a11y.name(acc), 100 * share, weakest)
        ctx.step(line)
        if share < 0.8:
            bad.append(line)
        before = after
    return bad


def test_tab_shows_the_focus_in_every_window(ctx):
    """At every Tab in each window a mark is drawn around the control the focus lands on"""
    x11.pointer_to(0, 0)
    p = ctx.launch()
    main = Window(p.window, p.frame, 1)
    poll.until(lambda: focused_control(main), 5.0, "the first box to have the focus")
    bad = tab_through(ctx, main, 10)
    wid, acc = open_journeys(p)
    journeys = Window(wid, acc, 1)
    poll.until(lambda: focused_control(journeys), 5.0, "the journeys window to have the focus")
    bad += tab_through(ctx, journeys, 6)
    x11.key("Escape")
    poll.until(lambda: not any(a11y.name(d) == JOURNEYS for d in p.dialogs()), 5.0, "the journeys window to close")
    a11y_act.do_action(p.control(Role.CHECK_BOX, "По одной остановке"), "Toggle")
    wid, acc = open_route(ctx, p)
    route = Window(wid, acc, 1)
    poll.until(lambda: focused_control(route), 5.0, "the route window to have the focus")
    bad += tab_through(ctx, route, 7)
    check(not bad, "no mark where the focus went:\n  " + "\n  ".join(bad))


# --- the windows' places ------------------------------------------------------

def covers(frame, area):
    fx, fy, fw, fh = frame
    ax, ay, aw, ah = area
    return fx < ax + aw and ax < fx + fw and fy < ay + ah and ay < fy + fh


def check_clear_of_the_answer(ctx):
    p = ctx.launch()
    answer = a11y.extents(a11y.fresh(p.panel("Результат")))
    main = x11.geometry(x11.frame_of(p.window))
    wid, _ = open_journeys(p)
    placed = x11.geometry(x11.frame_of(wid))
    ctx.step("main window %r, the result frame %r, the journeys window %r" % (main, answer, placed))
    check(not covers(placed, answer), "the journeys window %r covers the result frame %r" % (placed, answer))
    x11.key("Escape")
    poll.until(lambda: not any(a11y.name(d) == JOURNEYS for d in p.dialogs()), 5.0, "the journeys window to close")
    a11y_act.do_action(p.control(Role.CHECK_BOX, "По одной остановке"), "Toggle")
    wid, _ = open_route(ctx, p)
    answer = a11y.extents(a11y.fresh(p.panel("Результат")))
    placed = x11.geometry(x11.frame_of(wid))
    ctx.step("the route window %r" % (placed,))
    check(not covers(placed, answer), "the route window %r covers the result frame %r" % (placed, answer))
    check(not covers(placed, main), "the route window %r stands over the main window %r" % (placed, main))


@pytest.mark.wide
def test_windows_clear_of_the_answer_on_a_wide_screen(ctx):
    """On a 1600 x 1000 screen the journeys and route windows leave "Результат" in sight"""
    check_clear_of_the_answer(ctx)


@pytest.mark.laptop
def test_windows_clear_of_the_answer_on_a_laptop_screen(ctx):
    """On a 1366 x 768 screen the journeys and route windows leave "Результат" in sight"""
    check_clear_of_the_answer(ctx)
