"""The joke panel."""

from harness import a11y, poll, x11
from harness.a11y import Role
from scenarios.common import check, choose_in_menu, equal, menu_entries, shipped_jokes

# Each draw may repeat the joke before it (1 in 31); this many draws in a row
# all repeating is a one-in-a-million-fold chance, not bad luck.
DRAWS = 5


def new_joke(p):
    """Chooses "новый анекдот" in the joke text's own context menu."""
    memo = a11y.find(p.panel("Анекдот"), Role.TEXT)
    mark = a11y.event_mark()
    p.click_acc(memo, button=3)
    menu = a11y.wait_popup_menu(mark, with_item="новый анекдот")
    equal(menu_entries(menu), [(Role.MENU_ITEM, "новый анекдот")], "the joke's context menu")
    choose_in_menu(menu, "новый анекдот")


def test_joke_at_start_and_new_joke(ctx):
    """A shipped joke shows at start; "новый анекдот" replaces it with another"""
    jokes = shipped_jokes(ctx)
    equal(len(jokes), 31, "shipped jokes")
    p = ctx.launch()
    ctx.step("at start: one shipped joke followed by a line break")
    first = p.joke()
    check(first.endswith("\n"), "the start-up joke has no line break after it: %r" % first[-20:])
    check(first[:-1] in jokes, "the joke shown is not a shipped one: %r" % first)

    ctx.step("the joke cannot be edited")
    p.click_acc(a11y.find(p.panel("Анекдот"), Role.TEXT))
    x11.type_text("abc")
    x11.key("BackSpace", "Delete")
    poll.idle(0.3)
    equal(p.joke(), first, "joke after typing into it")

    ctx.step("\"новый анекдот\" shows a shipped joke as the whole text, then another")
    shown = [first[:-1]]
    for draw in range(DRAWS):
        before = p.joke()
        new_joke(p)
        # The new text replaces the old at once; it may be the same joke by chance.
        poll.until(lambda: p.joke() != before or p.joke() == shown[-1], 5.0, "a new joke")
        now = p.joke()
        check(now in jokes, "after draw %d the text is not a shipped joke: %r" % (draw + 1, now))
        shown.append(now)
        if now != first[:-1]:
            break
    ctx.step("jokes shown: %s" % [jokes.index(j) + 1 for j in shown])
    check(any(j != shown[0] for j in shown[1:]),
          "%d choices of \"новый анекдот\" all showed the start-up joke again" % DRAWS)
