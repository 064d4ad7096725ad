"""What a blind rider hears in the windows besides the main one, and of the keys that work in
every window: Return on the focused button, the joke read by its caret and its menu by key, the
main window's title on request, About in Russian. The focus is moved by what Orca says."""

import re

import pytest

from harness import a11y, poll, x11
from harness.a11y import Role, State
from harness.program import TITLE
from scenarios.common import check, equal
from scenarios.test_orca import (JOURNEYS, JOURNEYS_LINK, focused_name, heard, journey_rows, journeys_window,
                                 launch_heard, legs_heard_as, press_and_hear, reader, shipped_terminals, shown_legs)

ABOUT = "О программе"
CLOSE = "Закрыть"
NEW_JOKE = "новый анекдот"


def tab_until_heard(ctx, p, role, name, key="Tab", most=16, spoken=None):
    """Moves the focus a key at a time until Orca names the control (role, name) it lands on (by
    spoken, when Orca reads it by its caption), at most keys; returns what Orca said after the last key."""
    r = reader(ctx)
    for _ in range(most):
        before = focused_name(p)
        mark = r.mark()
        x11.key(key)
        focus = poll.until(lambda: (lambda f: f if f and f != before else None)(focused_name(p)), 10.0,
                           "the focus to move from %r" % (before,))
        # The key's own echo, then what Orca says of the control it lands on.
        poll.until(lambda: len(r.said_since(mark)) >= 2, 10.0, "Orca to speak of the control")
        said = r.settle(mark)
        ctx.step("%s: focus %r; Orca said %r" % (key, [n for _, n in focus], said))
        if (role, name) in focus and heard(said, spoken or name):
            return said
    raise AssertionError("%r not heard within %d %s (focus: %r)" % (name, most, key, focused_name(p)))


# Say All hands the text to speech a piece at a time, logged apart from single utterances.
_SAID_ALL = re.compile(r"SAY ALL: \[[^\]]*\] '(.*)' \(\d+-\d+")


def read_all(ctx, key, until):
    """Presses key; returns what Orca's Say All read after it, once it has read until."""
    r = reader(ctx)
    mark = r.mark()
    x11.key(key)

    def pieces():
        return [m.group(1) for m in map(_SAID_ALL.search, r.text()[mark:].splitlines()) if m]
    poll.until(lambda: until in words(" ".join(pieces())), 15.0, "Say All to read %r" % until)
    r.settle(mark)
    ctx.step("%s: Say All read %r" % (key, pieces()))
    return words(" ".join(pieces()))


def times_heard(said, text):
    return sum(1 for u in said if text in u)


def words(text):
    return " ".join(text.split())


def line_heard(ctx, said, joke, key):
    """The one line of the joke Orca read after key: heard once, and part of the joke."""
    lines = [words(u) for u in said if words(u) and words(u) in joke]
    ctx.step("%s: the line heard %r" % (key, lines))
    equal(len(lines), 1, "lines of the joke heard after %s (Orca said %r)" % (key, said))
    return lines[0]


@pytest.mark.orca
def test_orca_joke_by_lines_whole_and_its_menu_by_key(ctx):
    """Orca: the joke read line by line with the arrows and Ctrl+Home/End, whole by Say All; its menu by the Menu key and Shift+F10, heard at «новый анекдот»"""
    p, _ = launch_heard(ctx)
    joke = words(p.joke())
    ctx.step("Tab to the joke, by what Orca names")
    tab_until_heard(ctx, p, Role.TEXT, "Анекдот")

    ctx.step("Ctrl+End, then Up: the joke's last line; Ctrl+Home: its first; Down: the next, then Up back")
    press_and_hear(ctx, "ctrl+End")
    # (The last line may be a word or two: Orca is awaited for the last word alone.)
    last = line_heard(ctx, press_and_hear(ctx, "Up", until=joke.split()[-1]), joke, "Up")
    check(joke.endswith(last), "Up from the end is not the joke's last line: %r" % last)
    # Orca reads the character the caret lands on at the start, the line when it moves by lines.
    said = [words(u) for u in press_and_hear(ctx, "ctrl+Home", until=joke[:1]) if words(u) and "control" not in u]
    check(said and joke.startswith(said[-1]), "Ctrl+Home is not at the joke's start: %r" % said)
    second = line_heard(ctx, press_and_hear(ctx, "Down"), joke, "Down")
    first = line_heard(ctx, press_and_hear(ctx, "Up"), joke, "Up")
    check(joke.startswith(first + " " + second) or joke.startswith(first + second),
          "Down and Up are not the second and first lines: %r, %r" % (second, first))

    ctx.step("Say All from the caret: the whole joke, to its last words")
    read = read_all(ctx, "KP_Add", until=joke[-12:])
    equal(read, joke, "what Say All read from the start")

    for key in ("Menu", "shift+F10"):
        ctx.step("%s: the menu opens heard at its item" % key)
        said = press_and_hear(ctx, key, until=NEW_JOKE)
        equal(times_heard(said, NEW_JOKE), 1, "times «%s» is heard after %s (%r)" % (NEW_JOKE, key, said))
        # The window keeps the keyboard's owner: it is not announced anew as its menu opens.
        check(not heard(said, TITLE), "the window announced as its menu opens (after %s): %r" % (key, said))
        if key == "Menu":
            ctx.step("Escape: the menu closes, the joke heard again where the caret is")
            press_and_hear(ctx, "Escape", until="Анекдот")
    ctx.step("Return chooses it: the new joke heard, the menu gone, the focus back on the joke")
    r = reader(ctx)
    mark = r.mark()
    x11.key("Return")
    # The draw may give the same joke again: what is heard is the joke the window shows by then.
    try:
        poll.until(lambda: words(p.joke()) in words(" ".join(r.said_since(mark))), 15.0, "Orca to read the new joke")
    except poll.Timeout:
        raise AssertionError("the new joke %r not heard; Orca said %r" % (p.joke(), r.said_since(mark))) from None
    said = r.settle(mark)
    ctx.step("Return: Orca said %r" % (said,))
    equal(times_heard(said, words(p.joke())), 1, "times the new joke is heard whole (%r)" % said)
    poll.until(lambda: (Role.TEXT, "Анекдот") in focused_name(p), 5.0, "the focus back on the joke")
    poll.until(lambda: not a11y.find_all(a11y.fresh(p.app), where=lambda m: a11y.role(m) in (Role.POPUP_MENU, Role.MENU)
                                         and a11y.has_state(m, State.SHOWING)), 5.0, "the joke's menu to close")


@pytest.mark.orca
def test_orca_title_on_request_and_about_in_russian(ctx):
    """Orca: the main window's title read on request; About heard with its Russian «ОК», which Return presses"""
    p, _ = launch_heard(ctx)
    ctx.step("Orca's read title (Insert+KP_Enter) says the window's title")
    said = press_and_hear(ctx, "Insert+KP_Enter", until=TITLE)
    equal(times_heard(said, TITLE), 1, "times the title is heard (%r)" % said)

    ctx.step("Tab to «О программе» by what Orca names; Return opens About, heard with its button")
    tab_until_heard(ctx, p, Role.PUSH_BUTTON, ABOUT)
    said = press_and_hear(ctx, "Return", until="ОК push button")  # Cyrillic О and К
    box = p.wait_dialog(ABOUT)
    equal(sorted(p.dialog_buttons(box)), ["Лицензии", "ОК"], "About's buttons")
    equal(times_heard(said, "ОК push button"), 1, "times the Russian button is heard (%r)" % said)
    check(not any("OK" in u for u in said), "an English OK heard: %r" % said)
    ctx.step("Return on «ОК» closes it; the focus back on «О программе»")
    press_and_hear(ctx, "Return", until=ABOUT)
    poll.until(lambda: not p.dialogs(), 5.0, "About to close")
    poll.until(lambda: (Role.PUSH_BUTTON, ABOUT) in focused_name(p), 5.0, "the focus back on the button")


@pytest.mark.orca
def test_orca_journeys_window_reads_its_journey_once_and_closes_by_return(ctx):
    """Orca: the journeys window comes up as its title, summary, list and current row, each once, and so again on a return to it; Return on «Закрыть» closes it"""
    terminals = shipped_terminals(ctx)
    folder = ctx.folder()
    folder.write_options("[program]\nselect=0\nfirst=0\nsecond=21\n")  # no direct route, many journeys
    # Orca names the window as it activates, but now and then only the focused box: either will do here.
    p, _ = launch_heard(ctx, folder, until="Первая остановка")
    p.wait_results([], "нет прямых")
    tab_until_heard(ctx, p, Role.LINK, JOURNEYS_LINK)

    r = reader(ctx)
    mark = r.mark()
    x11.key("Return")
    win = journeys_window(p)
    rows = journey_rows(win)
    codes = shown_legs(win)
    row_heard = legs_heard_as(codes, terminals)
    r.wait_said(mark, row_heard)
    said = r.settle(mark, quiet=1.0)
    ctx.step("opened: Orca said %r" % (said,))
    expect_journey_once(said, a11y.name(win), rows[0], row_heard, terminals[codes[0]])

    ctx.step("to the main window and back: the same, once")
    activate(p.window)
    poll.until(lambda: (Role.LINK, JOURNEYS_LINK) in focused_name(p), 10.0, "the main window's focus back on the link")
    r.settle(r.mark())
    mark = r.mark()
    activate(journeys_xid(p, a11y.name(win)))
    r.wait_said(mark, row_heard)
    said = r.settle(mark, quiet=1.0)
    ctx.step("back: Orca said %r" % (said,))
    expect_journey_once(said, a11y.name(win), rows[0], row_heard, terminals[codes[0]])

    ctx.step("Tab to «Закрыть» by what Orca names; Return closes the window")
    tab_until_heard(ctx, p, Role.PUSH_BUTTON, CLOSE)
    press_and_hear(ctx, "Return", until=JOURNEYS_LINK)
    poll.until(lambda: not [d for d in p.dialogs() if a11y.name(d).startswith("С пересадкой: ")], 5.0,
               "the journeys window to close")


def expect_journey_once(said, title, row, row_heard, first_terminals):
    check(heard(said, title), "the title not heard: %r" % said)
    equal(times_heard(said, "Прямых маршрутов нет. С одной пересадкой:"), 1, "times the summary is heard (%r)" % said)
    equal(times_heard(said, row), 1, "times the current row is heard (%r)" % said)
    equal(times_heard(said, row_heard), 1, "times its routes and terminals are heard (%r)" % said)
    # The first route's terminals only within the row: not read as a text of the window too.
    equal(times_heard(said, first_terminals), 1, "times the first route's terminals are heard (%r)" % said)
    check(heard(said, JOURNEYS), "the list not heard: %r" % said)


def journeys_xid(p, title):
    return poll.until(lambda: next((w for w in x11.windows_of_pid(p.proc.pid) if x11.window_name(w) == title
                                    and x11.in_client_list(w)), None), 5.0, "the journeys window's X window")


def activate(xid):
    x11.run(["xdotool", "windowactivate", "--sync", str(xid)])


@pytest.mark.orca
def test_orca_route_window_buttons_by_return(ctx):
    """Orca: in the route's window Return presses the focused «Сюда» and «Закрыть», each heard by name first; Return in the field presses none"""
    from scenarios.test_route_stops import LINK, TERMINALS_12A, route_stops, title
    stops_12a = route_stops(ctx, "12а")
    folder = ctx.folder()
    folder.write_options("[program]\nselect=1\nfirst=21\nsecond=21\n")  # Бахметьева: only 12а
    p, _ = launch_heard(ctx, folder, until="Первая остановка")
    p.wait_results(["12а"], "1")
    tab_until_heard(ctx, p, Role.LIST, "Найденные маршруты")
    press_and_hear(ctx, "space", until=TERMINALS_12A)
    tab_until_heard(ctx, p, Role.LINK, LINK % len(stops_12a))
    press_and_hear(ctx, "Return", until="Остановок: %d." % len(stops_12a))
    win = p.wait_dialog(title("12а"))

    ctx.step("Return in the field, after a button had the focus, presses none of them")
    tab_until_heard(ctx, p, Role.PUSH_BUTTON, "Отсюда")
    tab_until_heard(ctx, p, Role.TEXT, "Найти остановку маршрута", key="shift+Tab", spoken="Найти остановку:")
    press_and_hear(ctx, "Return")
    equal(p.box_text(1), "Бахметьева", "the first stop box after Return in the field")
    check(p.box_enabled(2) is False, "Return in the field switched to two stops")

    ctx.step("Down to the second stop; Tab to «Сюда»; Return makes it the second stop of a two-stop search")
    press_and_hear(ctx, "Down", until="Остановки маршрута")
    press_and_hear(ctx, "Down", until=stops_12a[1])
    tab_until_heard(ctx, p, Role.PUSH_BUTTON, "Сюда")
    press_and_hear(ctx, "Return")
    poll.until(lambda: p.box_text(2) == stops_12a[1] and p.box_enabled(2), 5.0,
               "the second box to hold %r (it shows %r)" % (stops_12a[1], p.box_text(2)))

    ctx.step("Tab to «Закрыть»; Return closes the window")
    tab_until_heard(ctx, p, Role.PUSH_BUTTON, CLOSE)
    press_and_hear(ctx, "Return")
    poll.until(lambda: win not in p.dialogs(), 5.0, "the route window to close")
