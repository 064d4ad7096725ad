"""The two web links at the bottom of the window."""

import pytest

from harness import a11y, poll, x11
from harness.a11y import Role
from scenarios.common import click_result, equal, forum_link, snapshot, wait_route_shown

PROGRAM_PAGE = "Справочник маршрутов Воронежа ЗЕЛТА. Страница программы"
DARK_BLUE = (0, 0, 160)
RED = (255, 0, 0)


def link_colours(p, caption):
    """How many pixels of the link are exactly dark blue and exactly red.

    The underline is drawn solid in the text colour, so a link always has a
    run of pixels in its exact colour, whatever the font smoothing."""
    x, y, w, h = a11y.extents(a11y.fresh(p.control(Role.LINK, caption)))
    shot = x11.screenshot(p.window)
    pixels = shot.region(x, y, w, h + 1)
    return sum(1 for c in pixels if c == DARK_BLUE), sum(1 for c in pixels if c == RED)


def wait_colour(p, caption, colour):
    def settled():
        blue, red = link_colours(p, caption)
        if colour == RED:
            return red >= 20 and blue == 0
        return blue >= 20 and red == 0
    try:
        poll.until(settled, 5.0, "link %r to be %s" % (caption[:20], "red" if colour == RED else "dark blue"))
    except poll.Timeout as error:
        raise AssertionError("%s; (dark blue, red) pixels: %r" % (error, link_colours(p, caption))) from None


def hover(p, caption):
    x, y = a11y.centre(a11y.fresh(p.control(Role.LINK, caption)))
    # A person's pointer arrives in steps; each step is a move over the label.
    for dx in (-6, -3, 0):
        x11.pointer_to(x + dx, y)


@pytest.mark.address
def test_links_open_and_turn_red_under_mouse(ctx):
    """The program page and forum links open their addresses and turn red under the mouse"""
    folder = ctx.folder()
    p = ctx.launch(folder)
    forum = forum_link(ctx)
    banner = a11y.centre(a11y.fresh(p.control(Role.LABEL, "Версия " + ctx.version)))
    x11.pointer_to(*banner)
    ctx.step("both links dark blue with the mouse elsewhere")
    wait_colour(p, PROGRAM_PAGE, DARK_BLUE)
    wait_colour(p, forum, DARK_BLUE)
    # The route code link has the same look but is empty until a route is chosen.
    click_result(p, "9ка")
    wait_route_shown(p, "9ка", "К. Спартак — Автовокзал — К. Спартак")
    before = snapshot(p)

    ctx.step("the program page link turns red under the mouse, the other stays blue")
    hover(p, PROGRAM_PAGE)
    wait_colour(p, PROGRAM_PAGE, RED)
    wait_colour(p, forum, DARK_BLUE)
    ctx.step("moving to the forum link: the first turns blue, the second red")
    hover(p, forum)
    wait_colour(p, PROGRAM_PAGE, DARK_BLUE)
    wait_colour(p, forum, RED)
    x11.pointer_to(*banner)
    wait_colour(p, forum, DARK_BLUE)
    wait_colour(p, PROGRAM_PAGE, DARK_BLUE)

    ctx.step("clicks open the program page and the forum thread")
    p.click(Role.LINK, PROGRAM_PAGE)
    poll.until(lambda: folder.opened(), 5.0, "an address to be handed over")
    p.click(Role.LINK, forum)
    poll.until(lambda: len(folder.opened()) >= 2, 5.0, "a second address to be handed over")
    poll.idle(0.3)
    equal(folder.opened(), [[ctx.site + "/soft/"], [ctx.forum + "/index.php?showtopic=4355"]], "addresses handed over")
    equal(snapshot(p), before, "window after opening the links")
