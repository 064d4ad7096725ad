#!/usr/bin/python3
"""The Windows half of the fault runs: the cross-built program under Wine, in a Wine prefix of
its own with the null display driver (real Windows windows, nothing on a screen). Kills during
the exit write (kill -9 of the program, or the Wine server ended), copies ending together, a
file held open at start and at exit, a log-off over a failed write, a UTF-16 file without a
byte-order mark. Each run prints its figures; any fault fails the whole run (status 1).

Usage: run_faults_win.py WINDOWS_BUILD [--rounds N]
"""

import argparse
import os
import random
import re
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time

import run_faults
from run_faults import content

COMMENT = "; " + "keep me " * 250000 + "\r\n"   # 2 MB: makes the write long enough to be hit
PATTERN = re.compile(r"\[program\]\r\nselect=[01]\r\nfirst=-?\d+\r\nsecond=-?\d+\r\n")
HELD = "; kept\r\n[program]\r\nselect=0\r\nfirst=177\r\nsecond=248\r\n"
START = 4.0   # seconds: a start under Wine, its window built and the file read


class Wine:
    """Runs Windows programs through the build's launcher, in the prefix of these runs."""

    def __init__(self, build):
        self.launcher = os.path.join(build, "wine-run")
        self.holdfile = os.path.join(build, "holdfile.exe")
        self.env = dict(os.environ, WINEPREFIX=os.path.join(build, "faults-prefix"), WINEDEBUG="-all",
                        QT_QPA_PLATFORM="windows", LC_ALL="C.UTF-8")
        self.env.pop("DISPLAY", None)
        self.env.pop("WAYLAND_DISPLAY", None)
        if not os.path.exists(os.path.join(self.env["WINEPREFIX"], "system.reg")):
            self.run(["cmd", "/c", "exit"])
            self.run(["reg", "add", r"HKCU\Software\Wine\Drivers", "/v", "Graphics", "/d", "null", "/f"])
            self.server("-w")
        self.warm()

    def run(self, args, timeout=120):
        return subprocess.run([self.launcher] + args, env=self.env, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, timeout=timeout)

    def start(self, args, **kw):
        return subprocess.Popen([self.launcher] + args, env=self.env, stderr=subprocess.DEVNULL, **kw)

    def server(self, flag):
        subprocess.run(["wineserver", flag], env=self.env, timeout=60)
        if flag == "-k":
            self.warm()

    def warm(self):
        """The Wine server and the prefix's services up, so the next start takes its usual time."""
        self.run(["cmd", "/c", "exit"])

    def close_windows(self):
        """What closing the window does: WM_CLOSE to every window of the program."""
        self.run(["taskkill", "/im", "zelta-voronezh.exe"], timeout=60)

    def end_session(self):
        self.run(["wineboot", "--end-session"], timeout=60)


class Folder:
    """A copy of the program in a folder of its own: options.ini lands beside it."""

    def __init__(self, wine, build, root):
        self.wine = wine
        self.path = tempfile.mkdtemp(prefix="faults-win-", dir=root)
        self.program = os.path.join(self.path, "zelta-voronezh.exe")
        shutil.copy2(os.path.join(build, "zelta-voronezh.exe"), self.program)
        self.options = os.path.join(self.path, "options.ini")

    def extra(self):
        """Whatever stands beside the program but the program and its settings file."""
        return sorted(set(os.listdir(self.path)) - {"zelta-voronezh.exe", "options.ini"})

    def start(self):
        return self.wine.start([self.program], stdout=subprocess.DEVNULL)

    def write(self, text):
        if os.path.exists(self.options):
            os.chmod(self.options, 0o644)
        with open(self.options, "wb") as f:
            f.write(text.encode("latin-1") if isinstance(text, str) else text)


def whole(text):
    return run_faults.whole(text, COMMENT, PATTERN)


def wait(p, timeout):
    try:
        return p.wait(timeout)
    except subprocess.TimeoutExpired:
        return None


def stop(wine, *programs):
    """Ends what is still running: WM_CLOSE twice (the second answers an error box), then the server."""
    for _ in range(2):
        if all(p.poll() is not None for p in programs):
            return
        wine.close_windows()
        for p in programs:
            wait(p, 5)
    if any(p.poll() is None for p in programs):
        wine.server("-k")
        for p in programs:
            wait(p, 10)


def close_time(wine, folder, rounds=3):
    """How long a close takes, from asking to the program's end: the write is its last part."""
    times = []
    for _ in range(rounds):
        p = folder.start()
        time.sleep(START)
        begin = time.monotonic()
        wine.close_windows()
        wait(p, 20)
        times.append(time.monotonic() - begin)
        stop(wine, p)
    return sorted(times)[len(times) // 2]


def kill_during_write(wine, build, root, rounds):
    folder = Folder(wine, build, root)
    counts = {"damaged": 0, "missing": 0, "leftover after the next run": 0, "kill -9": 0, "server ended": 0,
              "ended before the kill": 0}
    folder.write(COMMENT + "[program]\r\nselect=1\r\nfirst=1\r\nsecond=1\r\n")
    closing_takes = close_time(wine, folder)
    for i in range(rounds):
        folder.write(COMMENT + "[program]\r\nselect=%d\r\nfirst=%d\r\nsecond=%d\r\n" % (i % 2, i % 290, i * 7 % 290))
        p = folder.start()
        time.sleep(START)
        closing = wine.start(["taskkill", "/im", "zelta-voronezh.exe"], stdout=subprocess.DEVNULL)
        # Somewhere in the last part of a close: where the write is.
        time.sleep(random.uniform(0.3, 0.9) * closing_takes)
        if p.poll() is not None:
            counts["ended before the kill"] += 1
        elif i % 2:
            wine.server("-k")
            counts["server ended"] += 1
        else:
            p.send_signal(signal.SIGKILL)
            counts["kill -9"] += 1
        wait(p, 10)
        wait(closing, 10)
        wine.server("-k")
        text = content(folder.options)
        if text is None:
            counts["missing"] += 1
        elif not whole(text):
            counts["damaged"] += 1
        if folder.extra():
            # The next run's write clears what a killed write left.
            q = folder.start()
            time.sleep(START)
            stop(wine, q)
            if folder.extra():
                counts["leftover after the next run"] += 1
    print("Windows: kills during the exit write (a close takes %.1f s): %d rounds: %s"
          % (closing_takes, rounds, counts))
    return counts["damaged"] + counts["missing"] + counts["leftover after the next run"]


def copies_together(wine, build, root, rounds):
    folder = Folder(wine, build, root)
    counts = {"incomplete": 0, "leftovers": 0, "not ended": 0}
    for i in range(rounds):
        folder.write(COMMENT + "[program]\r\nselect=1\r\nfirst=%d\r\nsecond=%d\r\n" % (i % 290, i % 290))
        copies = [folder.start() for _ in range(2 + i % 2)]
        time.sleep(2 * START)   # copies starting together start slower
        wine.close_windows()
        if any(wait(p, 20) is None for p in copies):
            counts["not ended"] += 1
            stop(wine, *copies)
        if not whole(content(folder.options)):
            counts["incomplete"] += 1
        if folder.extra():
            counts["leftovers"] += 1
    print("Windows: two or three copies ending together: %d rounds: %s" % (rounds, counts))
    return sum(counts.values())


def hold(wine, path, seconds, sharing):
    """A holder started and holding path; None when it could not open it."""
    h = wine.start([wine.holdfile, path, str(seconds), sharing], stdout=subprocess.PIPE)
    return h if h.stdout.readline().strip() == b"held" else None


def held_at_start(wine, build, root, rounds):
    """Held without sharing while the program starts, released long before its exit."""
    folder = Folder(wine, build, root)
    counts = {"replaced": 0, "left beside": 0, "holder failed": 0}
    for _ in range(rounds):
        folder.write(HELD)
        h = hold(wine, folder.options, 6, "none")
        if h is None:
            counts["holder failed"] += 1
            continue
        p = folder.start()
        wait(h, 30)
        time.sleep(1)
        stop(wine, p)
        if content(folder.options) != HELD:
            counts["replaced"] += 1
        counts["left beside"] += bool(folder.extra())
    print("Windows: options.ini held open without sharing at start: %d rounds: %s" % (rounds, counts))
    return sum(counts.values())


def held_at_exit(wine, build, root, rounds):
    """Held sharing reading and writing, not deletion, through the exit: for a second (the write
    waits and succeeds) and for nine (it gives up after five)."""
    folder = Folder(wine, build, root)
    counts = {"not written after 1 s": 0, "changed after 9 s": 0, "left beside": 0, "holder failed": 0}
    for i in range(rounds):
        seconds = 1 if i % 2 == 0 else 9
        folder.write(HELD)
        p = folder.start()
        time.sleep(START)
        h = hold(wine, folder.options, seconds, "rw")
        if h is None:
            counts["holder failed"] += 1
            stop(wine, p)
            continue
        wine.close_windows()
        wait(h, 30)
        stop(wine, p)
        text = content(folder.options)
        if seconds == 1 and (text is None or "first=177" not in text or not text.startswith("; kept")):
            counts["not written after 1 s"] += 1
        if seconds == 9 and text != HELD:
            counts["changed after 9 s"] += 1
        if folder.extra():
            counts["left beside"] += 1
            print("  beside the program:", folder.extra())
    print("Windows: options.ini held open at exit, 1 s and 9 s: %d rounds: %s" % (rounds, counts))
    return sum(counts.values())


def logoff_failed_write(wine, build, root, rounds):
    """A read-only options.ini; the session ends with the window up, or with the error box of
    "Выход" open. The program must end within a few seconds, status 1, the failure in options.log."""
    folder = Folder(wine, build, root)
    counts = {"not ended in 5 s": 0, "wrong status": 0, "file changed": 0, "not logged": 0}
    times = []
    statuses = []
    for i in range(rounds):
        log = os.path.join(folder.path, "options.log")
        if os.path.exists(log):
            os.unlink(log)
        folder.write(HELD)
        os.chmod(folder.options, stat.S_IRUSR | stat.S_IRGRP | stat.S_IROTH)
        p = folder.start()
        time.sleep(START)
        if i % 2:
            wine.close_windows()   # the write fails: its error box waits for OK
            time.sleep(1)
        begin = time.monotonic()
        ending = wine.start(["wineboot", "--end-session"], stdout=subprocess.DEVNULL)
        status = wait(p, 5)
        if status is None:
            counts["not ended in 5 s"] += 1
            stop(wine, p)
        else:
            times.append(time.monotonic() - begin)
            counts["wrong status"] += status != 1
            statuses.append(status)
        wait(ending, 30)
        counts["file changed"] += content(folder.options) != HELD
        counts["not logged"] += not (content(log) or "").count("Unable to write")
        os.chmod(folder.options, 0o644)
    print("Windows: a log-off over a failed write (with and without the exit's error box): %d rounds: %s; "
          "end of session to exit: max %.1f s; statuses %s" % (rounds, counts, max(times, default=0), statuses))
    return sum(counts.values())


def unmarked_utf16(wine, build, root):
    folder = Folder(wine, build, root)
    before = HELD.encode("utf-16-le")
    folder.write(before)
    p = folder.start()
    time.sleep(START)
    stop(wine, p)
    with open(folder.options, "rb") as f:
        after = f.read()
    same = after == before
    print("Windows: UTF-16 options.ini without a byte-order mark: unchanged through a run: %s, "
          "8-bit text added: %s" % (same, b"[program]" in after))
    return (not same) + len(folder.extra())


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--rounds", type=int, default=12)
    ap.add_argument("--only", nargs="*", default=None, help="run only these parts: kill copies start exit logoff utf16")
    args = ap.parse_args()
    wanted = lambda part: args.only is None or part in args.only
    build = os.path.abspath(args.build)
    random.seed(20261217)
    wine = Wine(build)
    root = tempfile.mkdtemp(prefix="zelta-faults-win-")
    faults = 0
    try:
        if wanted("kill"):
            faults += kill_during_write(wine, build, root, args.rounds)
        if wanted("copies"):
            faults += copies_together(wine, build, root, max(args.rounds // 6, 4))
        if wanted("start"):
            faults += held_at_start(wine, build, root, 2)
        if wanted("exit"):
            faults += held_at_exit(wine, build, root, 2)
        if wanted("logoff"):
            faults += logoff_failed_write(wine, build, root, 4)
        if wanted("utf16"):
            faults += unmarked_utf16(wine, build, root)
    finally:
        subprocess.run(["wineserver", "-k"], env=wine.env, timeout=60)
        shutil.rmtree(root, ignore_errors=True)
    print("Windows faults: %d" % faults)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
