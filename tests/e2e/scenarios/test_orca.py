"""What a blind rider hears: the window used with the keyboard alone while Orca speaks, read
from what Orca said after each key."""

import pytest

from harness import a11y, poll, x11
from harness.a11y import Role, State
from scenarios.common import (FIRST_STOP, SINGLE_MODE, check, equal, forum_link, stop_names, wait_box_text,
                              wait_route_shown)

BAKHMETEVA_ROUTE = ("12а", "Жел. Вокзал — Пирогова — Комарова")
JOURNEYS_LINK = "Как доехать с пересадкой"
PROGRAM_LINK = "Справочник маршрутов Воронежа ЗЕЛТА. Страница программы"


def reader(ctx):
    return ctx.session.reader


def press_and_hear(ctx, *keys, until=None):
    """Presses the keys; returns what Orca said after them (once it has said until, if given)."""
    r = reader(ctx)
    mark = r.mark()
    x11.key(*keys)
    if until is not None:
        r.wait_said(mark, until)
    said = r.settle(mark)
    ctx.step("%s: Orca said %r" % ("+".join(keys), said))
    return said


def hear_typing(ctx, p, which, letters, stop):
    """Types into the focused stop box: after each letter the stop it completes to is heard whole,
    and nothing of another stop. (Orca also reads the highlight of the completed part as it grows
    or shrinks, "… selected" or "… unselected", and a letter typed over a highlight it had read as
    "Selection deleted.": its own reading of a selection, as in any edit.)"""
    names = stop_names(ctx)
    r = reader(ctx)
    for n in range(1, len(letters) + 1):
        typed = letters[:n]
        completed = next(name for name in names if name.lower().startswith(typed.lower()))
        mark = r.mark()
        x11.type_text(typed[-1])
        r.wait_said(mark, completed)
        said = r.settle(mark)
        ctx.step("%s: Orca said %r" % (typed[-1], said))
        check(completed in said, "after %r the whole stop %r is not heard: %r" % (typed, completed, said))
        other = [u for u in said if u.strip() != typed[-1] and u not in ("selected", "unselected", "Selection deleted.")
                 and not completed.endswith(u)]
        equal(other, [], "heard after %r besides the letter, the stop and its highlight" % typed)
    wait_box_text(p, which, stop, "the typed letters to complete")


def focused(p):
    """What has the focus in any window of the program now showing: a control, and the row of a
    list that has it."""
    def has_focus(a):
        return a11y.has_state(a11y.fresh(a), State.FOCUSED)
    windows = [w for w in a11y.children(a11y.fresh(p.app)) if a11y.has_state(w, State.SHOWING)]
    found = []
    for w in windows:
        for a in a11y.find_all(w, where=has_focus):
            found.append(a)
            if a11y.role(a) == Role.LIST:
                found.extend(i for i in a11y.children(a) if has_focus(i))
    return found


def focused_name(p):
    """(role, name) of what has the focus."""
    return [(a11y.role(a), a11y.name(a)) for a in focused(p)]


def wait_focus(p, role, name):
    poll.until(lambda: (role, name) in focused_name(p), 5.0,
               "%s %r to take the focus (focused: %r)" % (role, name, focused_name(p)))


def step_focus(ctx, p, key="Tab"):
    """Presses one key that moves the focus; waits for the focus to move and for Orca to speak of
    the control it lands on, so that the next key is not sent while Orca still works through this
    one (under load it then reads only the last of several). Returns (focus, what Orca said)."""
    def where():  # two stop boxes may show the same stop: told apart by their places
        return [(a11y.role(a), a11y.name(a), tuple(a11y.extents(a))) for a in focused(p)]
    r = reader(ctx)
    before = where()
    mark = r.mark()
    x11.key(key)
    after = poll.until(lambda: (lambda f: f if f and f != before else None)(where()), 10.0,
                       "the focus to move from %r" % (before,))
    control = next((name for role, name, _ in after if role != Role.LIST_ITEM and name), None)
    if control:
        r.wait_said(mark, control)
    said = r.settle(mark)
    ctx.step("%s: focus %r; Orca said %r" % (key, [n for _, n, _ in after], said))
    return [(role, name) for role, name, _ in after], said


def tab_until(ctx, p, reached, what, tabs, key="Tab"):
    """Moves the focus one key at a time, exactly tabs keys, to where reached(focus) holds;
    returns what Orca said after the last key."""
    for n in range(1, tabs + 1):
        focus, said = step_focus(ctx, p, key)
        if reached(focus):
            if n < tabs:
                raise AssertionError("%s reached by %d %s, not %d" % (what, n, key, tabs))
            return said
    raise AssertionError("%s not reached by %d %s (focus: %r)" % (what, tabs, key, focused_name(p)))


def tab_to(ctx, p, role, name, tabs, key="Tab"):
    return tab_until(ctx, p, lambda focus: (role, name) in focus, "%s %r" % (role, name), tabs, key)


def tab_to_box(ctx, p, which, tabs, key="Tab"):
    def reached(_):
        return any(a11y.has_state(a11y.fresh(a), State.FOCUSED) for a in (p.box(which), p.box_edit(which)))
    return tab_until(ctx, p, reached, "stop box %d" % which, tabs, key)


def heard(said, text):
    return any(text in u for u in said)


def launch_heard(ctx, folder=None, until="Первая остановка"):
    """Starts the program; returns it and what Orca said until it fell quiet, once it said until.
    By default that is the focused box's name: under load Orca may start listening after the window
    became active and miss its title, never the focus (the title on request has its own scenario)."""
    r = reader(ctx)
    mark = r.mark()
    p = ctx.launch(folder)
    r.wait_said(mark, until)
    said = r.settle(mark, quiet=1.0)
    ctx.step("start: Orca said %r" % (said,))
    return p, said


def tab_to_list(ctx, p, tabs, count):
    """Tabs into the result list: heard by its name and its number of routes (Orca, as with a
    stock Qt list, does not read the row the list lights on taking the focus)."""
    said = tab_to(ctx, p, Role.LIST, "Найденные маршруты", tabs)
    if count is not None:  # of an empty list Orca says only "list"
        check(heard(said, "List with %s" % count), "the number of routes not heard: %r" % said)
    return said


@pytest.mark.address
@pytest.mark.orca
def test_orca_one_stop_answer_and_its_only_route(ctx):
    """Orca: a one-stop search is heard with its count; its only route, terminals and links by keyboard"""
    folder = ctx.folder()
    p, said = launch_heard(ctx, folder)
    ctx.step("at start the first box is heard by its name first, its stop once")
    name_at = [i for i, u in enumerate(said) if "Первая остановка" in u]
    stop_at = [i for i, u in enumerate(said) if FIRST_STOP in u]
    check(name_at and stop_at, "the box's name and stop not both heard: %r" % said)
    check(name_at[0] < stop_at[0], "the stop heard before the box's name: %r" % said)
    equal(len(stop_at), 1, "times the stop is heard at start (%r)" % said)

    ctx.step("each typed letter is heard as the whole stop it completes to, never as fragments")
    hear_typing(ctx, p, 1, "бах", "Бахметьева")

    ctx.step("Find from the keyboard: the count is heard with its caption, the focus stays on the button")
    tab_to(ctx, p, Role.PUSH_BUTTON, "Найти", tabs=1)
    said = press_and_hear(ctx, "Return", until="Маршрутов найдено: 1")
    p.wait_results(["12а"], "1")
    wait_focus(p, Role.PUSH_BUTTON, "Найти")

    ctx.step("the only route: heard with its terminals in the list, shown by Space")
    tab_to_list(ctx, p, 5, "1 item")
    equal(p.route_shown(), ("", ""), "the result frame before the route is chosen")
    said = press_and_hear(ctx, "space", until=BAKHMETEVA_ROUTE[1])
    check(heard(said, "12а"), "the route's code not heard: %r" % said)
    wait_route_shown(p, *BAKHMETEVA_ROUTE)

    ctx.step("the route link, then the two web links, each opened once by keyboard")
    said = tab_to(ctx, p, Role.LINK, "12а", tabs=1)
    check(heard(said, "12а link"), "the route link not heard as a link: %r" % said)
    press_and_hear(ctx, "Return")
    poll.until(lambda: folder.opened(), 5.0, "the route page to be handed over")
    # Right after the code, the link to the route's stops.
    said = tab_to(ctx, p, Role.LINK, "Все остановки (13)", tabs=1)
    check(heard(said, "Все остановки (13) link"), "the stops link not heard as a link: %r" % said)
    tab_to(ctx, p, Role.LINK, PROGRAM_LINK, tabs=1)
    press_and_hear(ctx, "space")
    poll.until(lambda: len(folder.opened()) >= 2, 5.0, "the program page to be handed over")
    tab_to(ctx, p, Role.LINK, forum_link(ctx), tabs=1)
    press_and_hear(ctx, "Return")
    poll.until(lambda: len(folder.opened()) >= 3, 5.0, "the forum thread to be handed over")
    poll.idle(0.5)
    equal(folder.opened(), [[ctx.site + "/list/12a"], [ctx.site + "/soft/"],
                            [ctx.forum + "/index.php?showtopic=4355"]], "addresses handed over")


@pytest.mark.orca
def test_orca_arrows_through_routes_with_terminals(ctx):
    """Orca: arrowing through a longer list, each route heard with its terminals; the first Down shows the first"""
    p, _ = launch_heard(ctx)
    tab_to_list(ctx, p, 6, "10 items")
    said = press_and_hear(ctx, "Down", until="Репное — Вокзал")
    check(heard(said, "16в"), "the first route not heard: %r" % said)
    poll.until(lambda: p.route_shown()[0] == "16в", 5.0, "the first Down to show the first route (%r)" % (p.route_shown(),))
    said = press_and_hear(ctx, "Down", until="36")
    poll.until(lambda: p.route_shown()[0] == "36", 5.0, "the second Down to show 36 (%r)" % (p.route_shown(),))
    check(p.route_shown()[1] and heard(said, p.route_shown()[1]), "the terminals of 36 not heard: %r" % said)


@pytest.mark.orca
def test_orca_hears_no_direct_routes(ctx):
    """Orca: two stops without a common route are heard as "нет прямых"; the empty list says so"""
    p, _ = launch_heard(ctx)
    tab_to(ctx, p, Role.CHECK_BOX, SINGLE_MODE, tabs=2)
    press_and_hear(ctx, "space")
    poll.until(lambda: p.box_enabled(2), 5.0, "the second box to be enabled")
    tab_to_box(ctx, p, 2, key="shift+Tab", tabs=2)
    hear_typing(ctx, p, 2, "реп", "Репное")  # lower case: with Shift, Orca also names the modifier
    tab_to_box(ctx, p, 1, key="shift+Tab", tabs=1)
    hear_typing(ctx, p, 1, "бах", "Бахметьева")
    tab_to(ctx, p, Role.PUSH_BUTTON, "Найти", tabs=2)
    press_and_hear(ctx, "Return", until="нет прямых")
    p.wait_results([], "нет прямых")
    # The journeys link shows after "нет прямых", next to "Найти" in the Tab order.
    tab_to(ctx, p, Role.LINK, JOURNEYS_LINK, tabs=1)
    said = tab_to_list(ctx, p, 5, None)
    check(heard(said, "маршрутов не найдено"), "the empty list does not say it is empty: %r" % said)
    check(not heard(said, "Выберите маршрут"), "the empty list asks to choose a route: %r" % said)


# --- the journeys window ------------------------------------------------------

JOURNEYS = "Варианты с пересадкой"
# Route codes in the page address, as the program writes them.
LATIN = {"а": "a", "б": "b", "в": "v", "д": "d", "к": "k", "м": "m", "н": "n", "с": "s", "т": "t", "ш": "sh"}


def route_page(ctx, code):
    return ctx.site + "/list/" + "".join(LATIN.get(c, c) for c in code)


def shipped_terminals(ctx):
    with open(ctx.source("src", "routeinfo", "routes.txt"), encoding="utf-8") as f:
        return dict(line.rstrip("\n").split("\t", 1) for line in f if "\t" in line)


def legs_heard_as(codes, terminals):
    """What a journey's row should be heard with: each route with its terminals, when known."""
    return "; ".join(c + ": " + terminals[c] if c in terminals else c for c in codes)


def journeys_window(p):
    return poll.until(lambda: next((d for d in p.dialogs() if a11y.name(d).startswith("С пересадкой: ")), None),
                      10.0, "the journeys window to open")


def shown_legs(win):
    """The route codes the window shows for the chosen journey, top to bottom."""
    links = [l for l in a11y.find_all(a11y.fresh(win), Role.LINK) if a11y.has_state(l, State.SHOWING)]
    # Each route's line also links to all its stops.
    return [a11y.name(l) for l in sorted(links, key=lambda l: a11y.extents(l)[1])
            if not a11y.name(l).startswith("Все остановки (")]


def journey_rows(win):
    journeys = a11y.find(win, Role.LIST, JOURNEYS)
    return [a11y.name(i) for i in a11y.children(a11y.fresh(journeys))]


@pytest.mark.address
@pytest.mark.orca
def test_orca_journeys_by_keyboard(ctx):
    """Orca: the journeys window opened by keyboard is heard with what it found; each journey with its routes and terminals; a route link opens once"""
    terminals = shipped_terminals(ctx)
    folder = ctx.folder()
    # Two-stop mode, "15 квартал (ТЦ Московский проспект)" and "Бахметьева": no direct route, many journeys.
    folder.write_options("[program]\nselect=0\nfirst=0\nsecond=21\n")
    p, _ = launch_heard(ctx, folder)
    p.wait_results([], "нет прямых")

    ctx.step("the link after «нет прямых», by Tab; Return opens the journeys, heard as they come up")
    tab_to(ctx, p, Role.LINK, JOURNEYS_LINK, tabs=3)
    r = reader(ctx)
    mark = r.mark()
    x11.key("Return")
    win = journeys_window(p)
    rows = journey_rows(win)
    check(len(rows) > 1, "expected several journeys, found %r" % rows)
    labels = [a11y.name(l) for l in a11y.find_all(a11y.fresh(win), Role.LABEL)]
    equal(labels[0], "«15 квартал (ТЦ Московский проспект)» → «Бахметьева»", "the stops named in the window")
    summary = labels[1]
    check(summary.startswith("Прямых маршрутов нет. С одной пересадкой: ") and summary.endswith(" в %d строках." % len(rows)),
          "the window's summary: %r" % summary)
    first = legs_heard_as(shown_legs(win), terminals)
    r.wait_said(mark, first)
    said = r.settle(mark)
    ctx.step("opened: Orca said %r" % (said,))
    check(heard(said, summary), "the summary not heard: %r" % said)
    check(heard(said, rows[0]), "the chosen journey not heard: %r" % said)
    wait_focus(p, Role.LIST, JOURNEYS)
    wait_focus(p, Role.LIST_ITEM, rows[0])
    check(" до " in rows[0] and ", там " in rows[0], "a row as a rider reads it: %r" % rows[0])

    ctx.step("Down: the next journey heard with its routes and terminals, and shown")
    mark = r.mark()
    x11.key("Down")
    wait_focus(p, Role.LIST_ITEM, rows[1])
    codes = poll.until(lambda: (lambda c: c if c and rows[1].startswith(c[0]) else None)(shown_legs(win)),
                       5.0, "the second journey's routes to show")
    second = legs_heard_as(codes, terminals)
    r.wait_said(mark, second)
    said = r.settle(mark)
    ctx.step("Down: Orca said %r" % (said,))
    check(heard(said, rows[1]), "the journey not heard: %r" % said)
    # One sentence, its columns in order, heard once.
    equal(sum(1 for u in said if rows[1] in u), 1, "times the journey is heard (%r)" % said)
    check(" до " in rows[1] and rows[1].index(" до ") < rows[1].index(", там "),
          "a row not in its columns' order: %r" % rows[1])
    check(second != first, "the two journeys are heard alike: %r" % second)
    check(codes[0] in terminals, "the first route %r has no terminals to hear" % codes[0])

    ctx.step("Tab to each route link of the journey; Return and Space open each page once")
    said = tab_to(ctx, p, Role.LINK, codes[0], tabs=1)
    check(heard(said, codes[0] + " link"), "the route link not heard as a link: %r" % said)
    check(heard(said, "Маршрут 1-й поездки"), "the link's description not heard: %r" % said)
    press_and_hear(ctx, "Return")
    poll.until(lambda: folder.opened(), 5.0, "the route page to be handed over")
    tab_to(ctx, p, Role.LINK, codes[1], tabs=2)  # past the first route's stops link
    press_and_hear(ctx, "space")
    poll.until(lambda: len(folder.opened()) >= 2, 5.0, "the second route page to be handed over")
    r.settle(r.mark(), quiet=1.0)
    equal(folder.opened(), [[route_page(ctx, codes[0])], [route_page(ctx, codes[1])]], "addresses handed over")


@pytest.mark.address
@pytest.mark.orca
def test_orca_left_click_opens_once(ctx):
    """Orca: its left click on a link in flat review opens the page once, even when it clicks again and presses"""
    folder = ctx.folder()
    p, _ = launch_heard(ctx, folder)
    tab_to_list(ctx, p, 6, "10 items")
    r = reader(ctx)
    start = r.mark()
    press_and_hear(ctx, "KP_Subtract", until="Entering flat review")
    # Line by line down to the program page link, each line heard before the next key.
    for _ in range(40):
        mark = r.mark()
        x11.key("KP_9")
        poll.until(lambda: len(r.said_since(mark)) >= 2, 10.0, "Orca to read the next line")  # the key, the line
        said = r.settle(mark)
        if heard(said, PROGRAM_LINK):
            break
    else:
        raise AssertionError("flat review did not reach the program page link")
    ctx.step("flat review on the link; its left-click key")
    mark = r.mark()
    x11.key("KP_Divide")
    poll.until(lambda: folder.opened(), 15.0, "the program page to be handed over")
    # Orca's fallbacks (a second click, the link's press action) come within its handling of the key.
    r.settle(mark, quiet=2.0, timeout=20.0)
    poll.idle(2.0)
    log = r.text()[mark:]
    ctx.step("Orca clicked %d times, %d of them taken for failures; pressed the link by its action: %s"
             % (log.count("Generating b1c mouse event"), log.count("Pointer didn't move"),
                "press on [link" in log))
    equal(folder.opened(), [[ctx.site + "/soft/"]], "addresses handed over")
    check("Entering flat review" in " ".join(r.said_since(start)), "flat review not entered")


@pytest.mark.orca
def test_orca_hears_the_list_of_matches(ctx):
    """Orca: a text no name begins with drops down its matches; Down and Up are heard as the entry they make current"""
    from scenarios.test_search import current_entries, shown_match_list
    p, _ = launch_heard(ctx)
    ctx.step("\"невского\" typed over the first box's stop")
    r = reader(ctx)
    mark = r.mark()
    x11.type_text("невского")
    _, items = poll.until(lambda: shown_match_list(p), 5.0, "the list of matches to show")
    names = [a11y.name(i) for i in items]
    r.settle(mark)
    check(len(names) >= 2, "too few matches to move in: %r" % names)

    for key, current in (("Down", 1), ("Up", 0)):
        said = press_and_hear(ctx, key, until=names[current])
        check(heard(said, names[current]), "%s: the current entry %r not heard: %r" % (key, names[current], said))
        equal(current_entries(p), [names[current]], "the current entry after %s" % key)
