"""The window inside the work area: a panel that takes a band of the screen moves the window's place."""

import pytest

from harness import panel, x11
from scenarios.common import check, equal

ROWS = [("top", 200, 0), ("bottom", 0, 200)]


@pytest.mark.parametrize("edge,top,bottom", ROWS, ids=[r[0] for r in ROWS])
def test_window_centred_in_the_work_area_beside_a_panel(ctx, edge, top, bottom):
    """With a 200 px panel on one edge, the window's frame is centred in what the panel leaves"""
    width, height = ctx.session.width, ctx.session.height
    with panel.dock(width, height, top=top, bottom=bottom) as area:
        ctx.step("a panel on the %s edge: work area %s on a %d x %d screen" % (edge, area, width, height))
        p = ctx.launch()
        client = x11.geometry(p.window)
        fx, fy, fw, fh = x11.geometry(x11.frame_of(p.window))
        ctx.step("client %s, frame %s" % (client, (fx, fy, fw, fh)))
        equal(client[2:], (491, 593), "the client size of the main window")
        ax, ay, aw, ah = area
        # The window is placed before the window manager has framed it, so on X11 it is the client
        # area that is centred (a pixel either way: halving an odd length), its frame inside the area.
        cx, cy, cw, ch = client
        for what, got, wanted in (("left", cx, ax + (aw - cw) // 2), ("top", cy, ay + (ah - ch) // 2)):
            if abs(got - wanted) > 1:
                equal(got, wanted, "the client area's %s edge" % what)
        check(ax <= fx and ay <= fy and fx + fw <= ax + aw and fy + fh <= ay + ah,
              "the frame %s inside the work area %s" % ((fx, fy, fw, fh), area))
