"""Route information: a clicked code and its terminals, and the route's web page."""

import pytest

from harness import poll
from scenarios.common import (FIRST_STOP, FIRST_STOP_CODES, check, choose_stop, click_result, equal, find,
                              press, snapshot, wait_route_shown)


def test_route_click_shows_description(ctx):
    """A click on a route code shows the code and its terminals in "Результат\""""
    p = ctx.launch()
    for code, description in (("9ка", "К. Спартак — Автовокзал — К. Спартак"),
                              ("49", "Машмет — Студгородок ВГТУ"),
                              ("47", "Авторынок — Остужева")):
        ctx.step("click %s" % code)
        click_result(p, code)
        wait_route_shown(p, code, description)
    equal(p.results(), FIRST_STOP_CODES, "results after choosing routes")

    ctx.step("\"Найти\" empties the result frame")
    find(p, FIRST_STOP_CODES, "10")
    wait_route_shown(p, "", "")

    ctx.step("codes without a description show the code alone, trailing space and all")
    choose_stop(p, 1, "Волгог", "Волгоградская")
    find(p, ["136в", "13т", "2н", "2т", "3б", "3в", "41", "6", "65 ", "6м", "7", "74а", "75а", "91"], "14")
    click_result(p, "65 ")
    wait_route_shown(p, "65 ", "")
    click_result(p, "6")
    description = poll.until(lambda: p.route_shown()[0] == "6" and p.route_shown()[1], 5.0,
                             "route 6 to show its description")
    check("—" in description, "description of route 6 names no terminals: %r" % description)
    click_result(p, "7")
    wait_route_shown(p, "7", "")


@pytest.mark.address
def test_route_code_opens_page(ctx):
    """A click on the shown code hands the route's page, in Latin letters, to the browser"""
    folder = ctx.folder()
    p = ctx.launch(folder)

    ctx.step("the empty code label still leads to the route list itself")
    code_label = p.route_labels()[0]
    p.click_acc(code_label)
    poll.until(lambda: folder.opened() == [[ctx.site + "/list/"]], 5.0,
               "the route list address to be opened (opened: %r)" % folder.opened())

    for stop, typed, code, latin in ((FIRST_STOP, "15 к", "9ка", "9ka"),
                                     ("Бахметьева", "Бах", "12а", "12a"),
                                     ("Волгоградская", "Волгог", "74а", "74a")):
        ctx.step("%s on %s opens .../list/%s" % (code, stop, latin))
        choose_stop(p, 1, typed, stop)
        press(p, "Найти")
        poll.until(lambda: code in p.results(), 5.0, "%s in the results" % code)
        click_result(p, code)
        poll.until(lambda: p.route_shown()[0] == code, 5.0, "the code %s to show" % code)
        before = snapshot(p)
        seen = len(folder.opened())
        p.click_acc(p.route_labels()[0])
        poll.until(lambda: len(folder.opened()) > seen, 5.0, "an address to be handed over")
        equal(folder.opened()[seen:], [[ctx.site + "/list/" + latin]], "address handed to xdg-open")
        poll.idle(0.2)
        equal(snapshot(p), before, "window after opening the page")

    ctx.step("the trailing space of \"65 \" stays in the address")
    click_result(p, "65 ")
    poll.until(lambda: p.route_shown()[0] == "65 ", 5.0, "the code \"65 \" to show")
    seen = len(folder.opened())
    p.click_acc(p.route_labels()[0])
    poll.until(lambda: len(folder.opened()) > seen, 5.0, "an address to be handed over")
    # A URL carries a space only percent-encoded; dropping it would open route 65.
    check(folder.opened()[seen:] in ([[ctx.site + "/list/65%20"]], [[ctx.site + "/list/65 "]]),
          "address for \"65 \": %r" % folder.opened()[seen:])
