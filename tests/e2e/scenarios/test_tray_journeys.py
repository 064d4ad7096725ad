"""The tray with the journeys window open: minimize and "Показать" bring both windows back, every round."""

import pytest

from harness import poll, x11
from harness.a11y import Role
from scenarios.common import (choose_stop, is_shown, minimize_by_title_bar, press, set_single_mode,
                              tray_command, wait_hidden, wait_shown, wait_tray_icon)
from scenarios.test_peresadki import LINK, WINDOW, no_direct_route

ROUNDS = 10


def journeys_wid(p):
    found = [w for w in x11.windows_of_pid(p.proc.pid) if x11.window_name(w) == WINDOW]
    return found[0] if found else None


def both_shown(p):
    wid = journeys_wid(p)
    return (is_shown(p) and wid is not None and x11.map_state(wid) == "IsViewable"
            and x11.wm_state(wid) == "Normal")


@pytest.mark.xembed
def test_show_from_tray_brings_back_the_journeys_window_too(ctx):
    """Minimized with the journeys window open, "Показать" shows both windows at once, 10 rounds of 10"""
    p = ctx.launch()
    wait_tray_icon(p)
    set_single_mode(p, False)
    for which, typed, stop in ((1, "Бах", "Бахметьева"), (2, "Реп", "Репное")):
        choose_stop(p, which, typed, stop)
    press(p, "Найти")
    no_direct_route(p)
    p.click_acc(p.control(Role.LINK, LINK))
    p.wait_dialog(WINDOW)
    poll.until(lambda: both_shown(p), 5.0, "the journeys window to be mapped over the main window")

    for n in range(1, ROUNDS + 1):
        ctx.step("round %d: minimize, then \"Показать\"" % n)
        minimize_by_title_bar(p)
        wait_hidden(p, "minimize in round %d" % n)
        tray_command(p, "Показать")
        wait_shown(p, "Показать in round %d" % n)
        # Shown, and staying so: a journeys window come back minimized takes the main one down again.
        poll.until(lambda: both_shown(p), 5.0, "both windows to show in round %d" % n)
        poll.holds(lambda: both_shown(p), 1.0, "both windows to stay shown in round %d" % n)
