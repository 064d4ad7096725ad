"""What a blind rider hears of the main window's stop boxes and of Find: each key answered once,
ending in what the box now holds, and a stop that does not exist told as such."""

import pytest

from harness import poll, x11
from harness.a11y import Role
from scenarios.common import FIRST_STOP, check, equal, stop_names, tray_command, wait_box_text
from scenarios.test_orca import launch_heard, press_and_hear, reader, tab_to, tab_to_box

NO_STOP = "нет такой остановки"
WITH_CHANGES = "нет прямых; есть варианты с пересадкой"
NO_JOURNEY = "нет прямых; нет пути с одной или двумя пересадками"


def key_heard(ctx, key, until):
    """Presses key (a letter is typed); returns what Orca said besides its echo of the key, once
    it said until."""
    r = reader(ctx)
    mark = r.mark()
    if len(key) == 1:
        x11.type_text(key)
    else:
        x11.key(key)
    r.wait_said(mark, until)
    said = r.settle(mark)
    ctx.step("%s: Orca said %r" % (key, said))
    echo = key.lower()
    return [u for u in said if u.strip().lower() != echo]


def one_utterance(said, holds, what):
    """Exactly one utterance, ending in what the box holds (Orca adds a full stop of its own)."""
    equal(len(said), 1, "utterances %s (%r)" % (what, said))
    check(said[0].rstrip(".").endswith(holds), "%s: %r does not end in %r" % (what, said[0], holds))


def box_heard_once(said, name, stop, when):
    """A box taking the focus: its name, then its stop, each heard once, and no selection."""
    named = [i for i, u in enumerate(said) if name in u]
    stops = [i for i, u in enumerate(said) if stop in u]
    equal(len(named), 1, "times the box's name is heard %s (%r)" % (when, said))
    equal(len(stops), 1, "times its stop is heard %s (%r)" % (when, said))
    check((named[0], said[named[0]].find(name)) < (stops[0], said[stops[0]].rfind(stop)),
          "the stop heard before the box's name %s: %r" % (when, said))
    check(not any("selected" in u.lower() for u in said), "a selection heard %s: %r" % (when, said))


@pytest.mark.orca
def test_orca_each_key_in_a_stop_box_is_heard_once(ctx):
    """Orca: each letter typed into a stop box is heard once, as the whole stop it completes to; a name typed to its end is confirmed"""
    p, _ = launch_heard(ctx)
    names = stop_names(ctx)
    typed = ""
    for letter in "бахметьева":
        typed += letter
        completed = next(n for n in names if n.lower().startswith(typed))
        said = key_heard(ctx, letter, until=completed)
        one_utterance(said, completed, "after %r" % typed)
    wait_box_text(p, 1, "Бахметьева", "the typed name to stay")

    # Orca tells what Backspace took away, its own echo of the key; the box, what is left.
    said = key_heard(ctx, "BackSpace", until="Бахметьев")
    check(said and said[-1].rstrip(".") == "Бахметьев", "what is left not heard last: %r" % said)
    equal(len([u for u in said if "Бахметьев" in u]), 1, "times what is left is heard (%r)" % said)
    check(len(said) <= 2, "heard after Backspace besides the deleted letter: %r" % said)


@pytest.mark.orca
def test_orca_a_stop_that_does_not_exist_is_told(ctx):
    """Orca: a text no stop begins with is told while typing and after Find, never as «нет прямых», in single-stop mode"""
    p, _ = launch_heard(ctx)
    said = key_heard(ctx, "щ", until=NO_STOP)
    one_utterance(said, "щ", "after «щ»")
    check(said[0].startswith(NO_STOP), "the missing stop not told: %r" % said)
    # Two letters: the list of matches opens on its one row, which is heard.
    said = key_heard(ctx, "щ", until=NO_STOP)
    equal(said, [NO_STOP + "."], "heard after «щщ»")
    wait_box_text(p, 1, "щщ", "the typed text to stay")

    said = tab_to(ctx, p, Role.PUSH_BUTTON, "Найти", tabs=1)
    said = key_heard(ctx, "Return", until="Нет остановки «щщ»")
    check(not any("нет прямых" in u for u in said), "a missing stop heard as no direct route: %r" % said)
    equal(len([u for u in said if "Нет остановки" in u]), 1, "times the missing stop is told (%r)" % said)
    p.wait_results([], "0")


@pytest.mark.orca
def test_orca_no_direct_route_tells_of_changes(ctx):
    """Orca: «нет прямых» restored at start is heard with word of the journeys with changes, and so is Find's"""
    folder = ctx.folder()
    # Two-stop mode, «15 квартал (ТЦ Московский проспект)» and «Бахметьева»: no direct route, journeys with changes.
    folder.write_options("[program]\nselect=0\nfirst=0\nsecond=21\n")
    p, said = launch_heard(ctx, folder, until=WITH_CHANGES)
    equal(len([u for u in said if WITH_CHANGES in u]), 1, "times the restored answer is heard (%r)" % said)
    check([i for i, u in enumerate(said) if "Первая остановка" in u][0]
          < [i for i, u in enumerate(said) if WITH_CHANGES in u][0],
          "the answer heard before the focus: %r" % said)
    check(any(FIRST_STOP in u for u in said), "the first box's stop not heard: %r" % said)
    p.wait_results([], "нет прямых")  # the window shows the words as they always were

    tab_to(ctx, p, Role.PUSH_BUTTON, "Найти", tabs=2)
    said = key_heard(ctx, "Return", until=WITH_CHANGES)
    equal([u.rstrip(".") for u in said], [WITH_CHANGES], "heard after Find")


@pytest.mark.orca
def test_orca_no_direct_route_without_changes_says_so(ctx):
    """Orca: two stops joined by no journey of up to two changes are heard as «нет прямых» and that nothing joins them, restored at start and after Find"""
    folder = ctx.folder()
    # «Выборгская» and «Дон-2»: three changes apart, more than the journeys window offers.
    folder.write_options("[program]\nselect=0\nfirst=51\nsecond=84\n")
    p, said = launch_heard(ctx, folder, until=NO_JOURNEY)
    p.wait_results([], "нет прямых")
    equal([u.rstrip(".") for u in said if "нет прямых" in u], [NO_JOURNEY], "the restored answer heard")
    tab_to(ctx, p, Role.PUSH_BUTTON, "Найти", tabs=2)
    said = key_heard(ctx, "Return", until=NO_JOURNEY)
    equal([u.rstrip(".") for u in said], [NO_JOURNEY], "heard after Find")


@pytest.mark.orca
def test_orca_entering_a_box_by_tab_says_its_name_then_its_stop_once(ctx):
    """Orca: Tab and Shift+Tab into a stop box say its name, then its stop, once; typing still replaces the whole text"""
    folder = ctx.folder()
    folder.write_options("[program]\nselect=0\nfirst=0\nsecond=21\n")  # two stops: both boxes in the Tab order
    p, _ = launch_heard(ctx, folder, until="Первая остановка")
    for key, which, name, stop in (("Tab", 2, "Вторая остановка", "Бахметьева"),
                                   ("shift+Tab", 1, "Первая остановка", FIRST_STOP),
                                   ("Tab", 2, "Вторая остановка", "Бахметьева")):
        said = tab_to_box(ctx, p, which, tabs=1, key=key)
        box_heard_once(said, name, stop, "after " + key)
    # The whole text was selected on the way in: the first letter typed replaces it, heard once.
    one_utterance(key_heard(ctx, "щ", until=NO_STOP), "щ", "after «щ» typed over the box's text")
    wait_box_text(p, 2, "щ", "the letter to replace the box's text")


@pytest.mark.orca
def test_orca_typing_over_a_text_selected_whole(ctx):
    """Orca: a letter typed over a text selected whole with Ctrl+A is heard once, as what the box now holds, also over a one-letter text; Backspace then says the text went"""
    p, _ = launch_heard(ctx)
    names = stop_names(ctx)
    # Selected over a stop's name, over one letter no stop begins with, over a stop's name again.
    for letter in ("щ", "б", "в"):
        press_and_hear(ctx, "ctrl+a")
        completed = next((n for n in names if n.lower().startswith(letter)), None)
        if completed is None:
            said = key_heard(ctx, letter, until=NO_STOP)
            one_utterance(said, letter, "after «%s» over the whole text" % letter)
            wait_box_text(p, 1, letter, "the letter to replace the whole text")
        else:
            said = key_heard(ctx, letter, until=completed)
            one_utterance(said, completed, "after «%s» over the whole text" % letter)
            wait_box_text(p, 1, completed, "the letter to complete over the whole text")
    press_and_hear(ctx, "ctrl+a")
    said = key_heard(ctx, "BackSpace", until="Selection deleted")
    equal(len(said), 1, "utterances after Backspace over the whole text (%r)" % said)
    wait_box_text(p, 1, "", "Backspace to empty the box")


@pytest.mark.orca
def test_orca_back_in_the_window_says_the_focused_box_once(ctx):
    """Orca: back in the window from About opened from the tray, the focused stop box is heard by its name, then its stop, once; typing still replaces its text"""
    p, _ = launch_heard(ctx)
    # A completion leaves part of the text highlighted: coming back selects it whole.
    stop = next(n for n in stop_names(ctx) if n.lower().startswith("б"))
    key_heard(ctx, "б", until=stop)
    r = reader(ctx)
    mark = r.mark()
    tray_command(p, "О программе")
    box = p.wait_dialog("О программе")
    r.wait_said(mark, "ОК push button")
    r.settle(mark)
    mark = r.mark()
    x11.key("Return")
    poll.until(lambda: box not in p.dialogs(), 5.0, "About to close")
    r.wait_said(mark, stop)
    said = r.settle(mark, quiet=1.0)
    ctx.step("back: Orca said %r" % (said,))
    box_heard_once(said, "Первая остановка", stop, "back in the window")
    one_utterance(key_heard(ctx, "щ", until=NO_STOP), "щ", "after «щ» typed over the box's text")
    wait_box_text(p, 1, "щ", "the letter to replace the box's text")
