"""The Windows program under Wine, one copy at a time: a second start while it hides in the tray
brings back the one window, with one tray icon and one process; `--quit` ends it as "Выход" does."""

import os

import pytest

from harness import poll, x11
from harness.wine import choose_from_tray_menu, tray_icons
from scenarios.common import check, equal
from scenarios_windows.test_windows import HIDE, MENU_ITEMS, launch_with_icon, settings_values

pytestmark = pytest.mark.wine


def windows_processes(ctx, folder):
    """The prefix's processes running the folder's copy of the program."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/environ" % pid, "rb") as f:
                environ = f.read().split(b"\0")
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                program = f.read().split(b"\0")[0]
        except OSError:
            continue
        # Wine's process of a program started by its path carries that path as its command.
        if ("WINEPREFIX=" + ctx.prefix.path).encode() in environ and program == os.fsencode(folder.exe):
            found.append(int(pid))
    return found


def hide(p, icon):
    choose_from_tray_menu(icon, HIDE, MENU_ITEMS)
    poll.until(lambda: not p.shown(), 10.0, "the window to hide in the tray")


def test_windows_second_start_brings_back_the_window(ctx):
    """Under Wine: hidden in the tray, a second start shows the one window; one icon, one process"""
    p, icon, earlier = launch_with_icon(ctx)
    hide(p, icon)
    running = windows_processes(ctx, p.folder)
    equal(len(running), 1, "the copy's processes before the second start")

    ctx.step("the .exe started again")
    again = ctx.launch(p.folder, wait=False)
    poll.until(lambda: again.proc.poll() is not None, 60.0, "the second start to end")
    equal(again.proc.returncode, 0, "the exit status of the second start")
    poll.until(p.shown, 10.0, "the window to come back")
    equal(p.main_window(), p.window, "the window shown")
    equal(windows_processes(ctx, p.folder), running, "the copy's processes after the second start")
    docked = [i for i in tray_icons(ctx.session) if i not in earlier and x11.geometry(i)[2] >= 16]
    # An icon's own drawing window sits inside it: one icon, not two.
    icons = [i for i in docked if x11.tree(i)[0] not in docked]
    equal(icons, [icon], "the icons docked since the copy started")
    check(not os.path.exists(p.folder.options), "the second start wrote options.ini")


def test_windows_quit_option_ends_the_running_copy(ctx):
    """Under Wine: `--quit` writes the hidden copy's settings and ends it, then says 0"""
    p, icon, _ = launch_with_icon(ctx)
    hide(p, icon)
    done = ctx.prefix.run([p.folder.exe, "--quit"], timeout=120, check=False)
    equal(done.returncode, 0, "the exit status of --quit")
    # Only Wine's launcher may still be on its way out.
    equal(p.wait_exit(10.0), 0, "the exit status of the ended copy")
    check(settings_values(p.folder), "options.ini after --quit")
    os.remove(p.folder.options)
    equal(ctx.prefix.run([p.folder.exe, "--quit"], timeout=120, check=False).returncode, 0,
          "--quit with no copy running")
    check(not os.path.exists(p.folder.options), "--quit with no copy running wrote options.ini")
