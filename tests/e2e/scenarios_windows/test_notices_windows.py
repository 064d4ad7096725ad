"""The Windows program under Wine: About's "Лицензии" opens the notices in licenses/ beside the
program, from the keyboard; the list and the chosen notice are drawn, Escape closes them."""

import os

import pytest

from harness import poll, x11
from harness.wine import dark_rows
from scenarios.common import check, equal
from scenarios_windows.test_windows import ABOUT

pytestmark = pytest.mark.wine

# Two notices as the build writes them (UTF-8, the title first, Windows line ends), and its index.
NOTICES = {
    "qt.txt": "Qt 6.4.2\r\n\r\nКомпонент: Qt\r\nЛицензия: LGPL-3.0-only\r\n\r\n" + "GNU LESSER GENERAL PUBLIC LICENSE\r\n" * 8,
    "qt-zlib.txt": "Data Compression Library (zlib) 1.2.13\r\n\r\n(C) 1995-2022 Jean-loup Gailly and Mark Adler\r\n",
    "index.txt": "Состав: файлы программы и компоненты\r\n\r\nQt6Core.dll: qt-zlib.txt, qt.txt\r\n",
}
# The window's two panes, in its own pixels: the list of components, the notice's text.
LIST = (14, 40, 180, 300)
TEXT = (230, 40, 380, 300)


def shown(title):
    out = x11.run(["xdotool", "search", "--name", "^%s$" % title], check=False)
    for wid in (int(w) for w in out.split()):
        if x11.in_client_list(wid) and x11.map_state(wid) == "IsViewable":
            return wid
    return None


def test_windows_about_opens_the_notices_from_the_keyboard(ctx):
    """Under Wine: About names Qt; Tab from «ОК» to «Лицензии» and Space open the notices of licenses/ beside the program, listed and read; Escape closes them and the window stays"""
    folder = ctx.folder()
    os.makedirs(os.path.join(folder.dir, "licenses"))
    for name, text in NOTICES.items():
        with open(os.path.join(folder.dir, "licenses", name), "w", encoding="utf-8", newline="") as f:
            f.write(text)
    p = ctx.launch(folder)

    ctx.step("'О программе' clicked, then Tab and Space")
    p.click(*ABOUT)
    about = poll.until(lambda: shown("О программе"), 15.0, "the About box to open")
    x11.run(["xdotool", "windowactivate", "--sync", str(about)], check=False)
    x11.key("Tab")
    x11.key("space")
    window = poll.until(lambda: shown("Лицензии"), 15.0, "the notices' window to open")
    check(shown("О программе") is None, "About closed as the notices opened")

    def drawn():
        image = x11.screenshot(window)
        rows = dark_rows(image, *LIST), dark_rows(image, *TEXT)
        # The first listed notice (zlib, in the list's order) has two lines of text.
        return rows if len(rows[0]) >= 2 and len(rows[1]) >= 2 else None
    listed, read = poll.until(drawn, 15.0, "the list and the first notice to be drawn")
    ctx.step("notices %#x: %d lines in the list, %d in the text" % (window, len(listed), len(read)))
    x11.screenshot(window).save_png(os.path.join(ctx.artifacts, "notices-windows.png"))

    ctx.step("Escape")
    x11.key("Escape")
    poll.until(lambda: shown("Лицензии") is None, 10.0, "the notices to close")
    check(p.running() and p.shown(), "the window went away with the notices")
    equal(shown("О программе"), None, "About stays closed")
