"""The program on a desktop that is not quite kind: no tray, a tray that
restarts, a settings file that cannot be written, two copies at once."""

import os
import pytest

from harness import a11y, poll, x11
from harness.a11y import Role
from harness.program import TITLE
from scenarios.common import (FIRST_STOP_CODES, SINGLE_MODE, check, choose_stop, close_message_box, equal,
                              exit_and_read, is_shown, minimize_by_title_bar, options_lines, press,
                              set_single_mode, stop_names, tray_command, wait_hidden, wait_shown,
                              wait_tray_icon)


@pytest.mark.xembed
def test_no_tray_host_minimize_keeps_window(ctx):
    """With no tray host, minimizing leaves the window iconified, never withdrawn"""
    ctx.session.stop_tray()
    p = ctx.launch()
    check(p.tray_icon() is None, "an icon window is docked with no tray host")
    ctx.step("minimize by the title bar")
    minimize_by_title_bar(p)
    x11.wait_window_state(p.window, ("Iconic",))
    poll.holds(lambda: x11.wm_state(p.window) == "Iconic" and x11.in_client_list(p.window), 1.0,
               "the iconified window known to the window manager")
    ctx.step("the window manager restores it")
    x11.run(["wmctrl", "-i", "-a", hex(p.window)])
    wait_shown(p, "activation by the window manager")
    p.wait_results(FIRST_STOP_CODES, "10")
    equal(exit_and_read(p, "button"), 0, "exit code")


@pytest.mark.xembed
def test_tray_host_restart_brings_icon_back(ctx):
    """When the tray host restarts, the icon docks again and its menu works"""
    p = ctx.launch()
    first = wait_tray_icon(p)
    ctx.step("the tray host goes away")
    ctx.session.stop_tray()
    poll.until(lambda: p.tray_icon() is None, 5.0, "the icon to leave with the tray host")
    check(p.running() and is_shown(p), "the window suffered from the tray host leaving")
    ctx.step("a new tray host starts")
    ctx.session.start_tray()
    again = wait_tray_icon(p, timeout=10.0)
    ctx.step("icon window %#x docked again (was %#x)" % (again, first))
    ctx.step("the menu of the new icon hides and shows the window")
    tray_command(p, "Свернуть")
    wait_hidden(p, "Свернуть from the new icon")
    tray_command(p, "Показать")
    wait_shown(p, "Показать from the new icon")
    ctx.step("minimizing hides to the new icon")
    minimize_by_title_bar(p)
    wait_hidden(p, "minimize after the tray came back")
    tray_command(p, "Показать")
    wait_shown(p, "Показать after minimize")


def test_unwritable_settings_file(ctx):
    """A folder in the settings file's place: the error box names the file, then the program ends"""
    folder = ctx.folder()
    os.mkdir(folder.options)
    keep = os.path.join(folder.options, "keep.txt")
    with open(keep, "w") as f:
        f.write("untouched\n")
    p = ctx.launch(folder)
    ctx.step("a folder that cannot be read as settings gives the defaults")
    check(p.checked(SINGLE_MODE), "single-stop mode is off")
    p.wait_results(FIRST_STOP_CODES, "10")
    choose_stop(p, 1, "Бах", "Бахметьева")

    ctx.step("\"Выход\": the error box")
    press(p, "Выход")
    box = p.wait_dialog(TITLE)
    equal(p.dialog_text(box), "Unable to write to %s." % folder.options, "error text")
    equal(p.dialog_buttons(box), ["ОК"], "buttons of the error box")
    equal(a11y.role(box), Role.ALERT, "kind of the error box")
    check(p.running(), "the program ended before the error box was closed")
    ctx.step("OK ends the program; the folder is as it was")
    close_message_box(p, box)
    p.wait_exit()
    check(os.path.isdir(folder.options), "options.ini is no longer a folder")
    equal(sorted(os.listdir(folder.options)), ["keep.txt"], "contents of the options.ini folder")
    with open(keep) as f:
        equal(f.read(), "untouched\n", "file inside the folder")


def other_session(folder):
    """The environment of a start from another login of the same user (a runtime folder of its
    own), where a copy of one folder runs beside the copy of this session."""
    runtime = os.path.join(folder.path, "other-login-runtime")
    os.mkdir(runtime, 0o700)
    return {"XDG_RUNTIME_DIR": runtime}


def test_two_copies_last_one_wins(ctx):
    """Two copies from one folder (two logins) each write at exit; the file stays whole, the last one wins"""
    names = stop_names(ctx)
    folder = ctx.folder()
    elsewhere = other_session(folder)
    a = ctx.launch(folder)
    b = ctx.launch(folder, env=elsewhere)
    check(a.window != b.window, "both copies share one window")
    ctx.step("copy A: two-stop mode, Бахметьева and Мира; copy B: single-stop on Репное")
    x11.run(["wmctrl", "-i", "-a", hex(a.window)])
    set_single_mode(a, False)
    choose_stop(a, 1, "Бах", "Бахметьева")
    choose_stop(a, 2, "Мира", "Мира")
    x11.run(["wmctrl", "-i", "-a", hex(b.window)])
    choose_stop(b, 1, "Реп", "Репное")
    a_lines = ["[program]", "select=0", "first=%d" % names.index("Бахметьева"), "second=%d" % names.index("Мира")]
    b_lines = ["[program]", "select=1", "first=%d" % names.index("Репное"), "second=%d" % names.index("Репное")]

    ctx.step("A exits first, then B: B's values")
    equal(exit_and_read(a, "window manager"), 0, "exit code of A")
    equal(options_lines(folder), a_lines, "options.ini after A")
    check(b.running(), "B ended with A")
    equal(exit_and_read(b, "window manager"), 0, "exit code of B")
    equal(options_lines(folder), b_lines, "options.ini after B")

    ctx.step("both again from B's settings; now B exits first, then A: A's values")
    a = ctx.launch(folder)
    b = ctx.launch(folder, env=elsewhere)
    for p in (a, b):
        equal((p.checked(SINGLE_MODE), p.box_text(1)), (True, "Репное"), "state read by a copy")
    x11.run(["wmctrl", "-i", "-a", hex(a.window)])
    set_single_mode(a, False)
    choose_stop(a, 1, "Бах", "Бахметьева")
    choose_stop(a, 2, "Мира", "Мира")
    equal(exit_and_read(b, "window manager"), 0, "exit code of B")
    equal(options_lines(folder), b_lines, "options.ini after B")
    equal(exit_and_read(a, "window manager"), 0, "exit code of A")
    equal(options_lines(folder), a_lines, "options.ini after A")

    ctx.step("both asked to close at the same moment: the file holds one copy's values whole")
    a = ctx.launch(folder)
    b = ctx.launch(folder, env=elsewhere)
    x11.run(["wmctrl", "-i", "-a", hex(b.window)])
    set_single_mode(b, True)
    choose_stop(b, 1, "Реп", "Репное")
    x11.run(["wmctrl", "-i", "-c", hex(b.window)])
    x11.run(["wmctrl", "-i", "-c", hex(a.window)])
    equal((b.wait_exit(), a.wait_exit()), (0, 0), "exit codes")
    check(options_lines(folder) in (a_lines, b_lines), "options.ini is not one copy's whole: %r"
          % options_lines(folder))
    leftovers = [n for n in os.listdir(folder.path) if n.startswith("options.ini") and n != "options.ini"]
    equal(leftovers, [], "stray files beside options.ini")
