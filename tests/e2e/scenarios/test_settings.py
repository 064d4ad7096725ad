"""The settings file beside the executable: written at exit, read at start."""

import os
from scenarios.common import (SINGLE_MODE, check, choose_stop, equal, exit_and_read, options_lines,
                              set_single_mode, stop_names)


def test_settings_survive_restart(ctx):
    """Mode and both stops chosen in one run are there in the next, through options.ini"""
    folder = ctx.folder()
    p = ctx.launch(folder)
    check(not os.path.exists(folder.options), "options.ini exists before the first exit")
    names = stop_names(ctx)
    set_single_mode(p, False)
    choose_stop(p, 1, "Бах", "Бахметьева")
    choose_stop(p, 2, "Мира", "Мира")
    ctx.step("exit by \"Выход\"")
    equal(exit_and_read(p, "button"), 0, "exit code")
    equal(options_lines(folder),
          ["[program]", "select=0", "first=%d" % names.index("Бахметьева"), "second=%d" % names.index("Мира")],
          "options.ini after the first run")

    ctx.step("the next run opens in two-stop mode on the same stops and searches them")
    p = ctx.launch(folder)
    check(not p.checked(SINGLE_MODE), "\"По одной остановке\" is checked again")
    check(p.box_enabled(2), "the second box is disabled in two-stop mode")
    equal((p.box_text(1), p.box_text(2)), ("Бахметьева", "Мира"), "stops after the restart")
    p.wait_results(["12а", "12а"], "2")

    ctx.step("back to single-stop mode on Репное, closed by the title bar")
    set_single_mode(p, True)
    choose_stop(p, 1, "Реп", "Репное")
    equal(exit_and_read(p, "title bar"), 0, "exit code")
    index = names.index("Репное")
    equal(options_lines(folder), ["[program]", "select=1", "first=%d" % index, "second=%d" % index],
          "options.ini after the second run")
    p = ctx.launch(folder)
    check(p.checked(SINGLE_MODE), "single-stop mode was not restored")
    equal((p.box_text(1), p.box_text(2)), ("Репное", "Репное"), "stops after the second restart")
    p.wait_results(["16в"], "1")


def test_settings_values_read_and_written(ctx):
    """No file gives the defaults; values in the file are applied as the search leaves them"""
    names = stop_names(ctx)
    folder = ctx.folder()
    ctx.step("no file: single-stop mode on the first stop; the exit writes 1, 0, 0")
    p = ctx.launch(folder)
    equal(exit_and_read(p, "button"), 0, "exit code")
    equal(options_lines(folder), ["[program]", "select=1", "first=0", "second=0"], "options.ini")

    ctx.step("select 0, first in hexadecimal, second not a number")
    folder.write_options("[program]\nselect=0\nfirst=0x0A\nsecond=abc\n")
    p = ctx.launch(folder)
    check(not p.checked(SINGLE_MODE), "select=0 left single-stop mode on")
    check(p.box_enabled(2), "the second box is disabled in two-stop mode")
    # Unchecking moved the second box to entry 0, which the unreadable value keeps.
    equal((p.box_text(1), p.box_text(2)), (names[10], names[0]), "stops read from the file")
    shown = p.results()
    equal(p.count_text(), str(len(shown)) if shown else "нет прямых", "count of %r" % shown)
    equal(exit_and_read(p, "button"), 0, "exit code")
    equal(options_lines(folder), ["[program]", "select=0", "first=10", "second=0"], "options.ini")

    ctx.step("single-stop mode with a different second stop: the start-up search copies the first")
    folder.write_options("[Program]\nSELECT=1\nFirst=5\nsecond=20\n")
    p = ctx.launch(folder)
    check(p.checked(SINGLE_MODE), "select=1 did not give single-stop mode")
    equal((p.box_text(1), p.box_text(2)), (names[5], names[5]), "stops after the start-up search")
    equal(exit_and_read(p, "window manager"), 0, "exit code")
    equal(folder.options_values(), {"select": "1", "first": "5", "second": "5"}, "values written")
