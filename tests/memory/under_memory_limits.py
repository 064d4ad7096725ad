#!/usr/bin/env python3
"""Starts the program under a range of address-space limits (ulimit -v) and requires each start to end
well: either it runs (idles in its event loop) and a SIGTERM ends it, or it ends by itself with status 1 and
a line saying it lacked memory. It never hangs and never dies by a signal of its own.

Below about 75 MB the dynamic loader cannot map Qt's libraries and ends the start itself, before any code
of the program runs, with its own line and status 127: that is reported and accepted as such.

usage: under_memory_limits.py PROGRAM [FIRST_MB LAST_MB STEP_MB]"""
import concurrent.futures
import glob
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# A start counts as running once it idles in its event loop: asleep, its processor time standing still
# over IDLE_POLLS polls in a row. The ceilings are generous, for a busy machine; no wait is fixed.
POLL = 0.05
IDLE_POLLS = 6
START_CEILING = 120.0
ENDS_WITHIN = 60.0  # after SIGTERM, including the program's own grace for a stuck event loop
PARALLEL = 4        # limits tried at once, each start in a folder of its own
OUR_LINE = "ЗЕЛТА Воронеж: "
LOADER_LINE = "error while loading shared libraries"


def cpu_state(pid):
    """The process's state letter and its processor time so far, from /proc; None once it is gone."""
    try:
        with open("/proc/%d/stat" % pid, encoding="ascii") as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    return fields[0], int(fields[11]) + int(fields[12])


def until_idle_or_ended(proc):
    """Waits until the start ends (its status) or idles in its loop (None); a start that does
    neither within the ceiling counts as running, and the SIGTERM that follows decides."""
    deadline = time.monotonic() + START_CEILING
    last, still = None, 0
    while time.monotonic() < deadline:
        status = proc.poll()
        if status is not None:
            return status
        state = cpu_state(proc.pid)
        still = still + 1 if state is not None and state[0] == "S" and state == last else 0
        if still >= IDLE_POLLS:
            return None
        last = state
        time.sleep(POLL)
    return proc.poll()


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
        status = until_idle_or_ended(proc)
        ran = status is None
        if ran:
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
    limits = list(range(first, last + 1, step))

    def one(megabytes, folder):
        started = time.monotonic()
        what, ok = run_once(os.path.join(folder, os.path.basename(exe)), folder, megabytes)
        return "%4d MB: %s%s (%.1f s)" % (megabytes, "" if ok else "FAIL: ", what, time.monotonic() - started), ok

    failures = 0
    with tempfile.TemporaryDirectory() as root:
        # Every copy is written before any start: a copy still open for writing when another
        # start forks could not be run ("text file busy").
        folders = [tempfile.mkdtemp(dir=root) for _ in limits]
        for folder in folders:
            shutil.copy2(exe, folder)
        with concurrent.futures.ThreadPoolExecutor(PARALLEL) as pool:
            for line, ok in pool.map(one, limits, folders):
                failures += not ok
                print(line, flush=True)
    print("%d of %d limits failed" % (failures, len(limits)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
