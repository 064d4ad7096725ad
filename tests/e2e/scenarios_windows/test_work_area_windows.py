"""The Windows program under Wine at 125 % on a laptop's 1366 x 768 screen above a 48 px taskbar: a work
area shorter than its window, so it is drawn smaller, and every control stays reachable above the taskbar."""

import os

import pytest

from harness import panel, poll, x11
from scenarios.common import check, equal

# A session of its own: the X screen's size is fixed when its server starts.
pytestmark = pytest.mark.wine_laptop

DESKTOP = r"HKCU\Control Panel\Desktop"
SCREEN = (1366, 768)
TASKBAR = 48
CLIENT = (491, 593)
# In the window's own pixels.
ABOUT = (304 + 41, 560 + 12)
EXIT = (400 + 41, 560 + 12)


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


def about_box():
    """The About box's X window, once mapped and managed."""
    out = x11.run(["xdotool", "search", "--name", "^О программе$"], check=False)
    for wid in (int(w) for w in out.split()):
        if x11.in_client_list(wid) and x11.map_state(wid) == "IsViewable":
            return wid
    return None


def inside(frame, area):
    fx, fy, fw, fh = frame
    ax, ay, aw, ah = area
    return ax <= fx and ay <= fy and fx + fw <= ax + aw and fy + fh <= ay + ah


def check_about_reachable(ctx, p, scale, area):
    """"О программе" clicked where it is drawn opens the About box, inside the work area; Escape closes it."""
    ctx.step("'О программе' clicked where it is drawn")
    p.click(round(ABOUT[0] * scale), round(ABOUT[1] * scale))
    box = poll.until(about_box, 15.0, "the About box to open")
    frame = x11.geometry(x11.frame_of(box))
    check(inside(frame, area), "the About box %s inside the work area %s" % (frame, area))
    x11.key("Escape")
    poll.until(lambda: about_box() is None, 10.0, "the About box to close")


def test_windows_window_fits_a_laptop_screen_at_125(ctx):
    """Under Wine at 120 dpi on 1366 x 768 with a 48 px taskbar, the window is drawn at the largest scale
    that fits, its frame inside the work area, and "О программе" and "Выход" under the pointer work"""
    width, height = ctx.session.width, ctx.session.height
    equal((width, height), SCREEN, "the session's screen")
    set_dpi(ctx.prefix, 120)
    try:
        with panel.dock(width, height, bottom=TASKBAR) as area:
            ctx.step("120 dpi, a %d px taskbar at the bottom: work area %s" % (TASKBAR, area))
            equal(area, (0, 0, width, height - TASKBAR), "the work area above the taskbar")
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
            check(inside((fx, fy, fw, fh), area), "the frame %s inside the work area %s" % ((fx, fy, fw, fh), area))

            check_about_reachable(ctx, p, scale, area)
            ctx.step("'Выход' clicked where it is drawn")
            p.click(round(EXIT[0] * scale), round(EXIT[1] * scale))
            equal(p.wait_exit(20.0), 0, "the exit status after 'Выход'")
            poll.until(lambda: os.path.isfile(p.folder.options), 5.0, "options.ini to be written at 'Выход'")
    finally:
        set_dpi(ctx.prefix, None)
        restart_wine(ctx.prefix)
