"""What a scenario works with, and the report it leaves when it fails."""

import os
import shutil
import subprocess
import time

from . import a11y
from . import poll
from . import x11
from .program import Folder, Program


class Context:
    """What a scenario works with; everything it starts ends with it."""

    def __init__(self, session, build, artifacts):
        self.session = session
        self.exe = build.program
        self.source_dir = build.source
        # The build's own addresses: a build may be configured with others than the defaults.
        self.site = build.site
        self.forum = build.forum
        self.version = build.version
        self.artifacts = artifacts
        self.programs = []
        self.folders = []
        self.log_lines = []

    def folder(self):
        f = Folder(self.exe)
        self.folders.append(f)
        return f

    def launch(self, folder=None, wait=True, env=None):
        folder = folder or self.folder()
        log = os.path.join(self.artifacts, "program-%d.log" % (len(self.programs) + 1))
        program = Program(self.session, folder, log)
        program.extra_env = dict(env or {})
        self.programs.append(program)
        return program.start(wait)

    def step(self, text):
        line = "  [%6.2f] %s" % (time.monotonic() - self._started, text)
        self.log_lines.append(line)
        print(line, flush=True)

    def source(self, *parts):
        return os.path.join(self.source_dir, *parts)

    def begin(self):
        self._started = time.monotonic()

    def report_failure(self):
        """Screenshot, accessibility tree and window list beside the log."""
        os.makedirs(self.artifacts, exist_ok=True)
        notes = []
        try:
            x11.screenshot().save_png(os.path.join(self.artifacts, "screen.png"))
        except Exception as error:  # noqa: BLE001 - a report must not hide the failure
            notes.append("screenshot failed: %r" % (error,))
        for i, program in enumerate(self.programs, 1):
            if program.app is not None and program.running():
                try:
                    a11y.dump(program.app, os.path.join(self.artifacts, "a11y-tree-%d.txt" % i))
                except Exception as error:  # noqa: BLE001
                    notes.append("tree of program %d failed: %r" % (i, error))
            try:
                if os.path.lexists(program.folder.options):
                    if os.path.isdir(program.folder.options):
                        notes.append("options.ini of program %d is a folder: %s" % (
                            i, os.listdir(program.folder.options)))
                    else:
                        shutil.copy(program.folder.options,
                                    os.path.join(self.artifacts, "options-%d.ini" % i))
            except OSError as error:
                notes.append("options.ini of program %d: %r" % (i, error))
        try:
            with open(os.path.join(self.artifacts, "windows.txt"), "w") as f:
                f.write(subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True,
                                       text=True, timeout=10).stdout)
        except Exception as error:  # noqa: BLE001
            notes.append("window list failed: %r" % (error,))
        return notes

    def finish(self):
        for program in self.programs:
            program.kill()
        for folder in self.folders:
            folder.remove()
        # A scenario that took the tray host away gives it back for the next one.
        if self.session.tray is None or not self.session.tray.running():
            self.session.start_tray()
        poll.idle(0.05)
