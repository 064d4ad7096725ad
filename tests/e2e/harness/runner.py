"""Scenario registry, the per-scenario context and failure reports."""

import os
import shutil
import subprocess
import time
import traceback

from . import a11y
from . import poll
from . import x11
from .program import Folder, Program

_SCENARIOS = []


def scenario(fn):
    """Registers a scenario; its docstring's first line is its title."""
    _SCENARIOS.append(fn)
    return fn


def registered():
    return list(_SCENARIOS)


class Context:
    """What a scenario works with; everything it starts ends with it."""

    def __init__(self, session, exe, source_dir, artifacts):
        self.session = session
        self.exe = exe
        self.source_dir = source_dir
        self.artifacts = artifacts
        self.programs = []
        self.folders = []
        self.log_lines = []

    def folder(self):
        f = Folder(self.exe)
        self.folders.append(f)
        return f

    def launch(self, folder=None, wait=True):
        folder = folder or self.folder()
        log = os.path.join(self.artifacts, "program-%d.log" % (len(self.programs) + 1))
        program = Program(self.session, folder, log)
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


def run_all(session, exe, source_dir, artifacts_root, selected, log, context=Context):
    results = []
    for fn in selected:
        title = (fn.__doc__ or fn.__name__).strip().splitlines()[0]
        artifacts = os.path.join(artifacts_root, fn.__name__)
        shutil.rmtree(artifacts, ignore_errors=True)
        os.makedirs(artifacts)
        ctx = context(session, exe, source_dir, artifacts)
        print("RUN  %s: %s" % (fn.__name__, title), flush=True)
        started = time.monotonic()
        ctx.begin()
        error = None
        try:
            fn(ctx)
        except Exception:  # noqa: BLE001 - every failure is reported, then the next scenario runs
            error = traceback.format_exc()
        notes = ctx.report_failure() if error else []
        try:
            ctx.finish()
        except Exception:  # noqa: BLE001
            error = (error or "") + "cleanup failed:\n" + traceback.format_exc()
        elapsed = time.monotonic() - started
        if error:
            with open(os.path.join(artifacts, "failure.txt"), "w", encoding="utf-8") as f:
                f.write("\n".join(ctx.log_lines) + "\n\n" + error + "\n" + "\n".join(notes) + "\n")
            print(error, flush=True)
            for note in notes:
                print("  note: " + note, flush=True)
            print("FAIL %s (%.1f s); report in %s" % (fn.__name__, elapsed, artifacts), flush=True)
        else:
            shutil.rmtree(artifacts, ignore_errors=True)
            print("PASS %s (%.1f s)" % (fn.__name__, elapsed), flush=True)
        results.append((fn.__name__, error is None, elapsed))
        log.write("%s %s %.1f\n" % ("PASS" if error is None else "FAIL", fn.__name__, elapsed))
        log.flush()
    return results
