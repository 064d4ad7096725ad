"""The window used without the mouse: through the accessibility tree alone, as
switch-access and dictation tools do, and with the keyboard alone."""

import pytest

from harness import a11y, a11y_act, poll, x11
from harness.a11y import Role, State
from scenarios.common import FIRST_STOP, SINGLE_MODE, check, equal, wait_box_text, wait_route_shown


def stop_codes(ctx, name):
    """The routes of a stop in the shipped table, as the result list orders them."""
    with open(ctx.source("src", "stops", "stops.txt"), encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\r\n").split("|")
            if fields[0] == name:
                return sorted(fields[1:])  # code-point order: the list's own, for these codes
    raise AssertionError("no stop %r in the table" % name)


def press_by_action(p, caption):
    a11y_act.do_action(p.control(Role.PUSH_BUTTON, caption), "Press")


def pick_route(p, code, nth=0):
    """Selects a route in the result list through the list's selection."""
    rows = [i for i, c in enumerate(p.results()) if c == code]
    check(len(rows) > nth, "no entry %r in the result list %r" % (code, p.results()))
    a11y_act.select_row(p.result_list(), rows[nth])
    poll.until(lambda: a11y_act.selected_rows(p.result_list()) == [rows[nth]], 5.0,
               "row %d to be the list's selection" % rows[nth])


@pytest.mark.address
def test_search_through_accessibility_tree(ctx):
    """A whole search through the accessibility tree alone: stops set as text, Find and the links by their actions"""
    folder = ctx.folder()
    p = ctx.launch(folder)
    pointer = x11.pointer_at()

    ctx.step("a stop set as text, in other letter case, is the stop Find searches")
    a11y_act.set_text(p.box_edit(1), "цирк")
    wait_box_text(p, 1, "Цирк", "the box to show the stop's own spelling")
    wait_box_text(p, 2, "Цирк", "the second box to follow in single-stop mode")
    press_by_action(p, "Найти")
    codes = stop_codes(ctx, "Цирк")
    p.wait_results(codes, str(len(codes)))

    ctx.step("a route picked through the list's selection shows its code and terminals")
    pick_route(p, "1нв")
    wait_route_shown(p, "1нв", "Северный мост — ВОГРЭС — Северный мост")

    ctx.step("two stops: the mode by its action, the second stop's first letters inserted as text")
    a11y_act.do_action(p.control(Role.CHECK_BOX, SINGLE_MODE), "Toggle")
    poll.until(lambda: p.box_enabled(2), 5.0, "the second box to be enabled")
    a11y_act.set_text(p.box_edit(1), "Бахметьева")
    wait_box_text(p, 1, "Бахметьева", "the first box to take the stop")
    a11y_act.set_text(p.box_edit(2), "")
    a11y_act.insert_text(p.box_edit(2), 0, "мир")
    wait_box_text(p, 2, "Мира", "the inserted letters to complete")
    equal(p.box_highlight(2), (3, 4), "highlighted completion in the second box")
    press_by_action(p, "Найти")
    p.wait_results(["12а", "12а"], "2")
    pick_route(p, "12а", nth=1)
    wait_route_shown(p, "12а", "Жел. Вокзал — Пирогова — Комарова")

    ctx.step("the route code is a link; its action opens the route's page")
    code = p.route_labels()[0]
    equal(a11y.role(code), Role.LINK, "role of the route code")
    a11y_act.do_action(code, "Press")
    poll.until(lambda: folder.opened(), 5.0, "an address to be handed over")
    equal(folder.opened(), [[ctx.site + "/list/12a"]], "addresses handed over")
    equal(x11.pointer_at(), pointer, "pointer position (nothing moved it)")


def test_keyboard_only_search(ctx):
    """With the keyboard alone: the first letters replace the stop, Tab to "Найти", Return answers"""
    p = ctx.launch()
    pointer = x11.pointer_at()

    ctx.step("at start the first box's whole text is selected")
    poll.until(lambda: p.box_highlight(1) == (0, len(FIRST_STOP)), 5.0,
               "the first box's text to be selected (highlight %r)" % (p.box_highlight(1),))

    ctx.step("typed letters replace it and complete; Tab goes to \"Найти\", Return searches")
    x11.type_text("Кольц")
    wait_box_text(p, 1, "Кольцовская", "the typed letters to complete")
    x11.key("Tab")
    find_button = p.control(Role.PUSH_BUTTON, "Найти")
    poll.until(lambda: a11y.has_state(a11y.fresh(find_button), State.FOCUSED), 5.0, "\"Найти\" to take the focus")
    x11.key("Return")
    codes = stop_codes(ctx, "Кольцовская")
    p.wait_results(codes, str(len(codes)))

    ctx.step("Shift+Tab back selects the box's whole text again; keypad Enter searches")
    x11.key("shift+Tab")
    poll.until(lambda: p.box_highlight(1) == (0, len("Кольцовская")), 5.0, "the box's text to be selected again")
    x11.type_text("бах")
    wait_box_text(p, 1, "Бахметьева", "the typed letters to complete")
    x11.key("Tab", "KP_Enter")
    p.wait_results(["12а"], "1")
    equal(x11.pointer_at(), pointer, "pointer position (nothing moved it)")
