"""One copy at a time: starting the program again while it hides in the tray brings back the
one window, with one tray icon and one process; `--quit` ends the running copy as "Выход" does."""

import os
import subprocess

import pytest

from harness import poll, sni, x11
from harness.wayland import Compositor, WaylandProgram
from scenarios.common import (check, choose_stop, equal, is_shown, options_lines, stop_names, tray_command,
                              wait_hidden, wait_shown, wait_tray_icon)


STARTUP_ID = "zelta-e2e-launcher-1"


def processes_of(folder):
    """The processes running the folder's copy of the program."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if os.readlink("/proc/%s/exe" % pid) == folder.exe:
                found.append(int(pid))
        except OSError:
            pass
    return found


def start_again(ctx, start):
    """Starts the copy once more, as its launcher does; the start must hand over and end with 0."""
    again = start()
    poll.until(lambda: again.proc.poll() is not None, 10.0, "the second start to end")
    equal(again.proc.returncode, 0, "the exit status of the second start")
    return again


def one_process(p):
    equal(processes_of(p.folder), [p.proc.pid], "the processes of the copy")


@pytest.mark.xembed
def test_second_start_brings_back_the_window_from_the_xembed_tray(ctx):
    """XEmbed tray: hidden to the tray, a second start shows the one window, in front; one icon, one process"""
    p = ctx.launch()
    icon = wait_tray_icon(p)
    tray_command(p, "Свернуть")
    wait_hidden(p, "Свернуть")
    # As a desktop's launcher starts it, with an id for its startup feedback (no time in it, so it
    # tells the window manager nothing about focus).
    start_again(ctx, lambda: ctx.launch(p.folder, wait=False, env={"DESKTOP_STARTUP_ID": STARTUP_ID}))
    wait_shown(p, "the second start")
    equal(x11.run(["xprop", "-id", str(p.window), "_NET_STARTUP_ID"]).strip(),
          '_NET_STARTUP_ID(UTF8_STRING) = "%s"' % STARTUP_ID, "the start's id on the window")
    one_process(p)
    equal(p.tray_icon(), icon, "the one tray icon")
    check(not os.path.exists(p.folder.options), "the second start wrote options.ini")

    ctx.step("behind another program's window, a third start brings it to the front")
    other = ctx.launch()
    poll.until(lambda: x11.run(["xdotool", "getactivewindow"]).strip() == str(other.window), 5.0,
               "the other window to be active")
    start_again(ctx, lambda: ctx.launch(p.folder, wait=False))
    poll.until(lambda: x11.run(["xdotool", "getactivewindow"]).strip() == str(p.window), 5.0,
               "the window to come to the front")
    one_process(p)


@pytest.mark.xembed
def test_second_start_restores_a_minimized_window_without_a_tray(ctx):
    """No tray: minimized, a second start restores the window; one process"""
    ctx.session.stop_tray()
    p = ctx.launch()
    x11.run(["xdotool", "windowminimize", str(p.window)])
    poll.until(lambda: x11.wm_state(p.window) == "Iconic", 5.0, "the window to be minimized")
    start_again(ctx, lambda: ctx.launch(p.folder, wait=False))
    wait_shown(p, "the second start")
    one_process(p)


@pytest.mark.sni
def test_second_start_brings_back_the_window_from_the_sni_tray(ctx):
    """StatusNotifier tray: hidden to the item, a second start shows the one window; one item, one process"""
    with sni.Tray(ctx) as tray:
        p = tray.launch()
        item = tray.item_of(p)
        item.click("Свернуть")
        wait_hidden(p, "Свернуть from the item's menu")
        start_again(ctx, lambda: tray.launch(p.folder, wait=False))
        wait_shown(p, "the second start")
        one_process(p)
        equal(len(tray.items()), 1, "the items in the tray")
        check(p.tray_icon() is None, "an icon is docked into the XEmbed tray as well")


@pytest.mark.wayland
def test_second_start_brings_back_the_window_on_wayland(ctx):
    """Wayland with a StatusNotifier tray: hidden, a second start shows the one window; one item, one process"""
    from scenarios.test_wayland import wait_gone, wait_window

    with sni.Tray(ctx) as tray, Compositor(ctx) as wl:
        def start(folder=None):
            return tray.launch(folder, wait=folder is None,
                               program_class=lambda session, f, log: WaylandProgram(session, f, log, wl))
        p = start()
        item = tray.item_of(p)
        item.click("Свернуть")
        wait_gone(wl, p, "Свернуть")
        again = start_again(ctx, lambda: start(p.folder))
        wait_window(wl, p, "the second start")
        one_process(p)
        equal(len(tray.items()), 1, "the items in the tray")
        equal(again.stderr(), "", "what the second start wrote to its standard error")


def run_quit(folder, env=None):
    return subprocess.run([folder.exe, "--quit"], env=env, stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=30)


def test_quit_option_ends_the_running_copy_as_exit_does(ctx):
    """`--quit` writes the running copy's choices and ends it, with no window of its own; then 0 again"""
    names = stop_names(ctx)
    p = ctx.launch()
    choose_stop(p, 1, "Реп", "Репное")
    other = ctx.launch()
    env = ctx.session.base_env()
    for name in ("DISPLAY", "WAYLAND_DISPLAY"):
        env.pop(name, None)
    done = run_quit(p.folder, env)
    equal((done.returncode, done.stdout, done.stderr), (0, b"", b""), "--quit's status and output")
    check(not p.running(), "the copy still runs after --quit came back")
    equal(p.wait_exit(), 0, "the exit status of the ended copy")
    equal(options_lines(p.folder), ["[program]", "select=1", "first=%d" % names.index("Репное"),
                                    "second=%d" % names.index("Репное")], "options.ini after --quit")
    check(other.running() and is_shown(other), "--quit ended another folder's copy")
    os.remove(p.folder.options)
    equal(run_quit(p.folder, env).returncode, 0, "--quit with no copy running")
    check(not os.path.exists(p.folder.options), "--quit with no copy running wrote options.ini")
