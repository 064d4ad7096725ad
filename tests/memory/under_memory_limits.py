#!/usr/bin/env python3
"""Starts the program under a range of address-space limits (ulimit -v) and requires each start to end
well: either it runs and a SIGTERM ends it within a few seconds, or it ends by itself with status 1 and
a line saying it lacked memory. It never hangs and never dies by a signal of its own.

Below about 75 MB the dynamic loader cannot map Qt's libraries and ends the start itself, before any code
of the program runs, with its own line and status 127: that is reported and accepted as such.

usage: under_memory_limits.py PROGRAM [FIRST_MB LAST_MB STEP_MB]"""
import glob
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

RUNS_FOR = 3.0    # a start still running after this long counts as running
ENDS_WITHIN = 6.0  # after SIGTERM, including the program's own grace for a stuck event loop
OUR_LINE = "ЗЕЛТА Воронеж: "
LOADER_LINE = "error while loading shared libraries"


def run_once(exe, folder, megabytes):
    # A portable build writes options.ini beside itself, an installed one in the configuration
    # folder, which is the run's folder too.
    def written_options():
        return glob.glob(os.path.join(folder, "options.ini")) + glob.glob(os.path.join(folder, "*", "options.ini"))
    for options in written_options():
        os.remove(options)
    limit = megabytes * 1024 * 1024

    def limited():
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

    env = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8", XDG_CONFIG_HOME=folder)
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    with tempfile.TemporaryFile() as err:
        proc = subprocess.Popen([exe], cwd=folder, env=env, stdout=subprocess.DEVNULL, stderr=err,
                                preexec_fn=limited)
        try:
            status = proc.wait(RUNS_FOR)
            ran = False
        except subprocess.TimeoutExpired:
            ran = True
            proc.send_signal(signal.SIGTERM)
            try:
                status = proc.wait(ENDS_WITHIN)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
                return "hung: still running %.0f s after SIGTERM" % ENDS_WITHIN, False
        err.seek(0)
        text = err.read().decode("utf-8", "replace")
    said = [line for line in text.splitlines() if line.startswith(OUR_LINE) or LOADER_LINE in line]
    detail = said[-1] if said else ""
    if status < 0:
        return "died by signal %d; stderr: %r" % (-status, text[-300:]), False
    if ran and status == 0:
        written = bool(written_options())
        return "ran, ended on SIGTERM with status 0, settings %s" % ("written" if written else "MISSING"), written
    if ran:
        return "ran, ended on SIGTERM with status %d: %s" % (status, detail), status == 1 and bool(said)
    if status == 127 and LOADER_LINE in text:
        return "the loader could not map the libraries (status 127): %s" % detail, True
    return "ended by itself with status %d: %s" % (status, detail or repr(text[-300:])), status == 1 and bool(said)


def main(argv):
    exe = os.path.abspath(argv[1])
    first, last, step = (int(a) for a in argv[2:5]) if len(argv) >= 5 else (60, 160, 4)
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        copy = os.path.join(folder, os.path.basename(exe))
        shutil.copy2(exe, copy)
        for megabytes in range(first, last + 1, step):
            started = time.monotonic()
            what, ok = run_once(copy, folder, megabytes)
            failures += not ok
            print("%4d MB: %s%s (%.1f s)" % (megabytes, "" if ok else "FAIL: ", what, time.monotonic() - started),
                  flush=True)
    print("%d of %d limits failed" % (failures, len(range(first, last + 1, step))))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
