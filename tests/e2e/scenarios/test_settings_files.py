"""The settings file's place holding something other than a regular file."""

import os
import stat

from harness.program import TITLE
from scenarios.common import FIRST_STOP_CODES, SINGLE_MODE, check, close_message_box, equal, press


def test_named_pipe_for_settings(ctx):
    """A named pipe as options.ini: the window opens on the defaults, the exit reports it and leaves it"""
    folder = ctx.folder()
    os.mkfifo(folder.options)
    p = ctx.launch(folder)
    ctx.step("the window opens at once on the defaults")
    check(p.checked(SINGLE_MODE), "single-stop mode is off")
    p.wait_results(FIRST_STOP_CODES, "10")

    ctx.step("\"Выход\": the error box, then the end; the pipe stays a pipe")
    press(p, "Выход")
    box = p.wait_dialog(TITLE)
    equal(p.dialog_text(box), "Unable to write to %s." % folder.options, "error text")
    close_message_box(p, box)
    equal(p.wait_exit(), 0, "exit status")
    check(stat.S_ISFIFO(os.lstat(folder.options).st_mode), "options.ini is no longer a named pipe")
    equal(sorted(os.listdir(folder.path)), ["bin", "options.ini", "zelta-voronezh"], "files beside the program")
