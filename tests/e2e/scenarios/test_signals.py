"""Requests to end from outside: SIGTERM and SIGHUP close the window as "Выход" does."""

import os
import signal
import stat

from harness.program import TITLE
from scenarios.common import (FIRST_STOP_CODES, SINGLE_MODE, check, choose_stop, equal, options_lines, press,
                              set_single_mode, stop_names)


def test_signals_end_the_program_cleanly(ctx):
    """SIGTERM and SIGHUP, also with the About box open: settings written, exit status 0"""
    names = stop_names(ctx)
    folder = ctx.folder()
    ctx.step("two-stop mode on Бахметьева, then SIGTERM")
    p = ctx.launch(folder)
    set_single_mode(p, False)
    choose_stop(p, 1, "Бах", "Бахметьева")
    os.kill(p.proc.pid, signal.SIGTERM)
    equal(p.wait_exit(), 0, "exit status after SIGTERM")
    equal(options_lines(folder), ["[program]", "select=0", "first=%d" % names.index("Бахметьева"), "second=0"],
          "options.ini after SIGTERM")

    ctx.step("the next run shows them; Мира, then SIGHUP")
    p = ctx.launch(folder)
    check(not p.checked(SINGLE_MODE), "two-stop mode was not restored")
    equal(p.box_text(1), "Бахметьева", "first stop after the restart")
    choose_stop(p, 1, "Мира", "Мира")
    os.kill(p.proc.pid, signal.SIGHUP)
    equal(p.wait_exit(), 0, "exit status after SIGHUP")
    equal(options_lines(folder), ["[program]", "select=0", "first=%d" % names.index("Мира"), "second=0"],
          "options.ini after SIGHUP")

    ctx.step("single-stop mode on Репное, the About box open, then SIGTERM and SIGHUP together")
    p = ctx.launch(folder)
    set_single_mode(p, True)
    choose_stop(p, 1, "Реп", "Репное")
    press(p, "О программе")
    p.wait_dialog("О программе")
    os.kill(p.proc.pid, signal.SIGTERM)
    os.kill(p.proc.pid, signal.SIGHUP)
    equal(p.wait_exit(), 0, "exit status with the About box open")
    index = names.index("Репное")
    equal(options_lines(folder), ["[program]", "select=1", "first=%d" % index, "second=%d" % index],
          "options.ini after the signals with the About box open")


def test_second_signal_ends_a_stuck_exit(ctx):
    """A named pipe as options.ini: SIGTERM leaves the error box waiting; a second SIGTERM ends at once, status 1"""
    folder = ctx.folder()
    os.mkfifo(folder.options)
    p = ctx.launch(folder)
    p.wait_results(FIRST_STOP_CODES, "10")
    ctx.step("SIGTERM: the error box names the file and waits")
    os.kill(p.proc.pid, signal.SIGTERM)
    box = p.wait_dialog(TITLE)
    equal(p.dialog_text(box), "Unable to write to %s." % folder.options, "error text")
    check(p.running(), "the program ended while its error box was up")
    ctx.step("a second SIGTERM: the box closes and the program ends, saying the settings were not written")
    os.kill(p.proc.pid, signal.SIGTERM)
    equal(p.wait_exit(3.0), 1, "exit status after the second SIGTERM")
    check(stat.S_ISFIFO(os.lstat(folder.options).st_mode), "options.ini is no longer a named pipe")
