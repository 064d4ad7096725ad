"""The picture software centres show: the first window of a first start."""

import os
from harness import shots, x11
from scenarios.common import FIRST_STOP, FIRST_STOP_CODES, SINGLE_MODE, check, equal

# Kept beside the other reports, where a passing scenario's own folder is not.
SHOT_DIR = "screenshots"
SHOT_NAME = "first-window.png"


def test_first_window_screenshot(ctx):
    """A first start's window, settled and fully drawn, saved as artifacts/screenshots/first-window.png"""
    # The pointer left over a link would show it in its hover colour.
    x11.pointer_to(0, 0)
    p = ctx.launch()
    p.wait_results(FIRST_STOP_CODES, "10")
    check(p.box_text(1) == FIRST_STOP and p.checked(SINGLE_MODE), "not the first start's window")
    _, _, width, height = x11.geometry(p.window)

    ctx.step("wait for two screenshots in a row to agree: nothing is still being drawn")
    shot = shots.settled(p.window)
    equal((shot.width, shot.height), (width, height), "screenshot size")
    colours = len(set(shot.region(*shot.origin, shot.width, shot.height)))
    check(colours >= 16, "the screenshot holds only %d colours: the window is not drawn" % colours)

    folder = os.path.join(os.path.dirname(ctx.artifacts), SHOT_DIR)
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, SHOT_NAME)
    shot.save_png(path)
    ctx.step("saved %s (%dx%d, %d colours)" % (path, width, height, colours))
