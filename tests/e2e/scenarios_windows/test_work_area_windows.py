"""The Windows program under Wine at 125 % on a work area shorter than its window: drawn smaller, so
that every control stays reachable above the taskbar."""

import os

import pytest

from harness import panel, poll, x11
from scenarios.common import check, equal

pytestmark = pytest.mark.wine

DESKTOP = r"HKCU\Control Panel\Desktop"
# The rows a 1366 x 768 screen leaves above a 48 px taskbar.
WORK_AREA_ROWS = 768 - 48
CLIENT = (491, 593)
EXIT = (400 + 41, 560 + 12)  # "Выход", in the window's own pixels


def set_dpi(prefix, dpi):
    """Wine's system DPI, read by each program as it starts (None: Wine's default, 96)."""
    if dpi is None:
        prefix.run(["reg", "delete", DESKTOP, "/v", "LogPixels", "/f"], check=False)
    else:
        prefix.run(["reg", "add", DESKTOP, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f"])


def restart_wine(prefix):
    """Ends every Windows process of the prefix, its shell included, so the next reads the screen anew."""
    prefix.shut_down()
    prefix.wait_idle()


def test_windows_window_fits_a_short_work_area_at_125(ctx):
    """Under Wine at 120 dpi with 720 rows of work area, the window is drawn at the largest scale that
    fits, its frame inside the work area, and "Выход" under the pointer ends it"""
    width, height = ctx.session.width, ctx.session.height
    set_dpi(ctx.prefix, 120)
    try:
        with panel.dock(width, height, bottom=height - WORK_AREA_ROWS) as area:
            ctx.step("120 dpi, a %d px panel at the bottom: work area %s" % (height - WORK_AREA_ROWS, area))
            # Wine's shell, once running, keeps the work area it saw at its start.
            restart_wine(ctx.prefix)
            p = ctx.launch()
            cx, cy, cw, ch = x11.geometry(p.window)
            fx, fy, fw, fh = x11.geometry(x11.frame_of(p.window))
            scale = cw / CLIENT[0]
            ctx.step("client %s, frame %s: drawn at %.3f" % ((cx, cy, cw, ch), (fx, fy, fw, fh), scale))
            check(1 < scale < 1.25, "drawn at %.3f: not between 100 and 125 %%" % scale)
            # A window manager that keeps the frame in the work area would cut the client short instead.
            check(abs(ch - CLIENT[1] * scale) <= 2, "the client is %d rows at %.3f: cut short" % (ch, scale))
            ax, ay, aw, ah = area
            check(ay <= fy and fy + fh <= ay + ah, "the frame %s inside the work area %s" % ((fx, fy, fw, fh), area))

            ctx.step("'Выход' clicked where it is drawn")
            p.click(round(EXIT[0] * scale), round(EXIT[1] * scale))
            equal(p.wait_exit(20.0), 0, "the exit status after 'Выход'")
            poll.until(lambda: os.path.isfile(p.folder.options), 5.0, "options.ini to be written at 'Выход'")
    finally:
        set_dpi(ctx.prefix, None)
        restart_wine(ctx.prefix)
