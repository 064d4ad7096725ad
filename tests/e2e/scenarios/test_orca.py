"""What a blind rider hears: the window used with the keyboard alone while Orca speaks, read
from what Orca said after each key."""

from harness.desktops import on_desktop
from harness.runner import scenario
from scenarios.common import *  # noqa: F401,F403

BAKHMETEVA_ROUTE = ("12а", "Жел. Вокзал — Пирогова — Комарова")
PROGRAM_PAGE = SITE + "/soft/"
FORUM_THREAD = FORUM + "/index.php?showtopic=4355"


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


def focused_name(p):
    """(role, name) of what has the focus: a control, or a row of the result list."""
    def focused(a):
        return a11y.has_state(a11y.fresh(a), State.FOCUSED)
    found = a11y.find_all(a11y.fresh(p.frame), where=focused) + [i for i in p.result_items() if focused(i)]
    return [(a11y.role(a), a11y.name(a)) for a in found]


def wait_focus(p, role, name):
    poll.until(lambda: (role, name) in focused_name(p), 5.0,
               "%s %r to take the focus (focused: %r)" % (role, name, focused_name(p)))


def heard(said, text):
    return any(text in u for u in said)


def launch_heard(ctx, folder=None):
    """Starts the program; returns it and what Orca said until it fell quiet."""
    r = reader(ctx)
    mark = r.mark()
    p = ctx.launch(folder)
    r.wait_said(mark, TITLE)
    said = r.settle(mark, quiet=1.0)
    ctx.step("start: Orca said %r" % (said,))
    return p, said


def tab_to_list(ctx, p, tabs, count):
    """Tabs into the result list: heard by its name and its number of routes (Orca, as with a
    stock Qt list, does not read the row the list lights on taking the focus)."""
    said = press_and_hear(ctx, *["Tab"] * tabs, until="Найденные маршруты")
    if count is not None:  # of an empty list Orca says only "list"
        check(heard(said, "List with %s" % count), "the number of routes not heard: %r" % said)
    return said
    poll.until(lambda: any(name == "Найденные маршруты" or role == Role.LIST_ITEM for role, name in focused_name(p)),
               5.0, "the result list to take the focus (focused: %r)" % (focused_name(p),))
    return said


@on_desktop("orca")
@scenario
def orca_one_stop_answer_and_its_only_route(ctx):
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
    press_and_hear(ctx, "Tab")
    wait_focus(p, Role.PUSH_BUTTON, "Найти")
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
    said = press_and_hear(ctx, "Tab", until="link")
    wait_focus(p, Role.LINK, "12а")
    check(heard(said, "12а"), "the route link not heard: %r" % said)
    press_and_hear(ctx, "Return")
    poll.until(lambda: folder.opened(), 5.0, "the route page to be handed over")
    said = press_and_hear(ctx, "Tab")
    wait_focus(p, Role.LINK, "Справочник маршрутов Воронежа ЗЕЛТА. Страница программы")
    press_and_hear(ctx, "space")
    poll.until(lambda: len(folder.opened()) >= 2, 5.0, "the program page to be handed over")
    press_and_hear(ctx, "Tab")
    press_and_hear(ctx, "Return")
    poll.until(lambda: len(folder.opened()) >= 3, 5.0, "the forum thread to be handed over")
    poll.idle(0.5)
    equal(folder.opened(), [[SITE + "/list/12a"], [PROGRAM_PAGE], [FORUM_THREAD]], "addresses handed over")


@on_desktop("orca")
@scenario
def orca_arrows_through_routes_with_terminals(ctx):
    """Orca: arrowing through a longer list, each route heard with its terminals; the first Down shows the first"""
    p, _ = launch_heard(ctx)
    tab_to_list(ctx, p, 6, "10 items")
    said = press_and_hear(ctx, "Down", until="Репное — Вокзал")
    check(heard(said, "16в"), "the first route not heard: %r" % said)
    poll.until(lambda: p.route_shown()[0] == "16в", 5.0, "the first Down to show the first route (%r)" % (p.route_shown(),))
    said = press_and_hear(ctx, "Down", until="36")
    poll.until(lambda: p.route_shown()[0] == "36", 5.0, "the second Down to show 36 (%r)" % (p.route_shown(),))
    check(p.route_shown()[1] and heard(said, p.route_shown()[1]), "the terminals of 36 not heard: %r" % said)


@on_desktop("orca")
@scenario
def orca_hears_no_direct_routes(ctx):
    """Orca: two stops without a common route are heard as "нет прямых"; the empty list says so"""
    p, _ = launch_heard(ctx)
    press_and_hear(ctx, "Tab", "Tab")
    wait_focus(p, Role.CHECK_BOX, SINGLE_MODE)
    press_and_hear(ctx, "space")
    poll.until(lambda: p.box_enabled(2), 5.0, "the second box to be enabled")
    press_and_hear(ctx, "shift+Tab", "shift+Tab")
    hear_typing(ctx, p, 2, "реп", "Репное")  # lower case: with Shift, Orca also names the modifier
    press_and_hear(ctx, "shift+Tab")
    hear_typing(ctx, p, 1, "бах", "Бахметьева")
    press_and_hear(ctx, "Tab", "Tab")
    wait_focus(p, Role.PUSH_BUTTON, "Найти")
    press_and_hear(ctx, "Return", until="нет прямых")
    p.wait_results([], "нет прямых")
    # The journeys link shows after "нет прямых", next to "Найти" in the Tab order.
    said = tab_to_list(ctx, p, 6, None)
    wait_focus(p, Role.LIST, "Найденные маршруты")
    check(heard(said, "маршрутов не найдено"), "the empty list does not say it is empty: %r" % said)
    check(not heard(said, "Выберите маршрут"), "the empty list asks to choose a route: %r" % said)
