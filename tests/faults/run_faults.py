#!/usr/bin/python3
"""The heavy runs against the real program: kills during the exit write, copies
ending together, signals early in the start and while ending, the X server
going away, oversized settings files. Each run prints its figures; any fault
fails the whole run (status 1). Not part of `make test`: `make test-faults`.

Usage: run_faults.py PROGRAM [--rounds N]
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

COMMENT = "; " + "keep me " * 8000 + "\n"   # makes the write long enough to be hit
PATTERN = re.compile(r"\[program\]\nselect=[01]\nfirst=-?\d+\nsecond=-?\d+\n")


class Folder:
    """A copy of the program in a folder of its own: options.ini lands beside it."""

    def __init__(self, program, root):
        self.path = tempfile.mkdtemp(prefix="faults-", dir=root)
        self.program = os.path.join(self.path, "zelta-voronezh")
        shutil.copy2(program, self.program)
        self.options = os.path.join(self.path, "options.ini")

    def leftovers(self):
        return [n for n in os.listdir(self.path) if re.fullmatch(r"options\.ini\.[A-Za-z]{6}", n)]

    def start(self, platform="offscreen", env=None):
        e = dict(os.environ, QT_QPA_PLATFORM=platform, LC_ALL="C.UTF-8")
        e.update(env or {})
        return subprocess.Popen([self.program], env=e, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def content(path):
    try:
        with open(path, "rb") as f:
            return f.read().decode("latin-1")
    except FileNotFoundError:
        return None


def whole(text, comment=COMMENT, pattern=PATTERN):
    """Old or new, a file that kept the comment and has the section whole."""
    return text is not None and text.startswith(comment) and pattern.fullmatch(text[len(comment):]) is not None


def catching(pid):
    """Whether the process has its SIGTERM handler in place (its main() has begun)."""
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("SigCgt:"):
                    return bool(int(line.split()[1], 16) & (1 << (signal.SIGTERM - 1)))
    except FileNotFoundError:
        pass
    return False


def wait_catching(p, timeout=30):
    end = time.monotonic() + timeout
    while time.monotonic() < end and p.poll() is None:
        if catching(p.pid):
            return True
        time.sleep(0.005)
    return False


def wait_window(p, display, timeout=60):
    """Until the program's window is mapped on display."""
    end = time.monotonic() + timeout
    while time.monotonic() < end and p.poll() is None:
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(p.pid)],
                           env=dict(os.environ, DISPLAY=display), capture_output=True)
        if r.returncode == 0 and r.stdout.strip():
            return True
        time.sleep(0.1)
    return False


def wait(p, timeout):
    try:
        return p.wait(timeout)
    except subprocess.TimeoutExpired:
        return None


def kill_during_write(program, root, rounds, faults):
    folder = Folder(program, root)
    counts = {"damaged": 0, "missing": 0, "leftover after the next run": 0, "killed": 0, "ended": 0}
    for i in range(rounds):
        with open(folder.options, "w") as f:
            f.write(COMMENT + "[program]\nselect=%d\nfirst=%d\nsecond=%d\n" % (i % 2, i % 290, (i * 7) % 290))
        p = folder.start()
        wait_catching(p)
        # Any time after this the signal closes the window and writes, once the loop runs.
        time.sleep(random.uniform(0, 0.4))
        p.send_signal(signal.SIGTERM)
        time.sleep(random.uniform(0, 0.05))
        p.kill()
        status = p.wait()
        counts["killed" if status == -signal.SIGKILL else "ended"] += 1
        text = content(folder.options)
        if text is None:
            counts["missing"] += 1
        elif not whole(text):
            counts["damaged"] += 1
        if folder.leftovers():
            # The next run's write clears what a killed write left.
            q = folder.start()
            wait_catching(q)
            q.send_signal(signal.SIGTERM)
            wait(q, 20)
            if folder.leftovers():
                counts["leftover after the next run"] += 1
    print("kills during the exit write: %d rounds: %s" % (rounds, counts))
    faults += counts["damaged"] + counts["missing"] + counts["leftover after the next run"]
    return faults


def copies_together(program, root, rounds, faults):
    folder = Folder(program, root)
    counts = {"incomplete": 0, "leftovers": 0, "not ended": 0}
    for i in range(rounds):
        with open(folder.options, "w") as f:
            f.write(COMMENT + "[program]\nselect=1\nfirst=%d\nsecond=%d\n" % (i % 290, i % 290))
        copies = [folder.start() for _ in range(2 + i % 2)]
        for p in copies:
            wait_catching(p)
        time.sleep(0.3)
        for p in copies:
            p.send_signal(signal.SIGTERM)
        if any(wait(p, 20) != 0 for p in copies):
            counts["not ended"] += 1
            for p in copies:
                p.kill()
                p.wait()
        if not whole(content(folder.options)):
            counts["incomplete"] += 1
        if folder.leftovers():
            counts["leftovers"] += 1
    print("two or three copies ending together: %d rounds: %s" % (rounds, counts))
    return faults + sum(counts.values())


def early_signal(program, root, rounds, faults):
    """SIGTERM early in the start. Before main() (the dynamic loader, the libraries' initialisers)
    no handler can be in place: those rounds are counted apart. From main() on, while the
    application object connects and the window is built, every signal must close the window and
    write the settings: the second series sends it 0 to 200 ms after the handler appeared."""
    folder = Folder(program, root)

    def one(delay, after_main):
        if os.path.exists(folder.options):
            os.unlink(folder.options)
        p = folder.start()
        if after_main:
            wait_catching(p)
        time.sleep(delay)
        caught = catching(p.pid)
        p.send_signal(signal.SIGTERM)
        status = wait(p, 30)
        if status is None:
            p.kill()
            p.wait()
        written = content(folder.options) == "[program]\nselect=1\nfirst=0\nsecond=0\n"
        return caught, status == 0 and written

    bad = 0
    for after_main in (False, True):
        by_delay = {}
        before_main = 0
        for i in range(rounds):
            delay = (i % 11) * 0.02
            caught, ok = one(delay, after_main)
            if not caught and not ok and not after_main:
                before_main += 1
                continue
            key = "%3d ms" % (delay * 1000)
            good, total = by_delay.get(key, (0, 0))
            by_delay[key] = (good + ok, total + 1)
            bad += not ok
        print("SIGTERM %s: %d rounds%s; ended with status 0 and the settings written, by delay: %s"
              % ("0-200 ms after the handler appeared (main() began)" if after_main else "0-200 ms after the start",
                 rounds, "" if after_main else ", %d of them before main() (no handler can be there yet)" % before_main,
                 ", ".join("%s %d/%d" % (k, o, t) for k, (o, t) in sorted(by_delay.items())) or "none left"))
    return faults + bad


def signal_while_ending(program, root, rounds, faults):
    folder = Folder(program, root)
    os.mkfifo(folder.options)
    counts = {"ended on the first signal": 0, "not ended 2 s after the second": 0, "wrong status": 0,
              "pipe replaced": 0}
    times = []
    for _ in range(rounds):
        p = folder.start()
        wait_catching(p)
        time.sleep(1.0)
        p.send_signal(signal.SIGTERM)
        if wait(p, 3) is not None:
            counts["ended on the first signal"] += 1   # the error box should wait
            continue
        begin = time.monotonic()
        p.send_signal(signal.SIGTERM)
        status = wait(p, 2)
        if status is None:
            counts["not ended 2 s after the second"] += 1
            p.kill()
            p.wait()
            continue
        times.append(time.monotonic() - begin)
        if status != 1:
            counts["wrong status"] += 1
        if not stat.S_ISFIFO(os.lstat(folder.options).st_mode):
            counts["pipe replaced"] += 1
    print("FIFO as options.ini, SIGTERM, then SIGTERM while the error box is up: %d rounds: %s; "
          "second signal to exit: max %.0f ms" % (rounds, counts, max(times, default=0) * 1000))
    return faults + sum(counts.values())


def free_display():
    for n in range(200, 300):
        if not os.path.exists("/tmp/.X11-unix/X%d" % n) and not os.path.exists("/tmp/.X%d-lock" % n):
            return n
    raise RuntimeError("no free X display")


def display_dies(program, root, rounds, faults):
    if not shutil.which("Xvfb"):
        print("the X server going away: skipped, no Xvfb")
        return faults
    folder = Folder(program, root)
    counts = {"not written": 0, "not ended": 0}
    statuses = []
    for i in range(rounds):
        if os.path.exists(folder.options):
            os.unlink(folder.options)
        with open(folder.options, "w") as f:
            f.write("[program]\nselect=0\nfirst=%d\nsecond=%d\n" % (10 + i, 20 + i))
        n = free_display()
        x = subprocess.Popen(["Xvfb", ":%d" % n, "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists("/tmp/.X11-unix/X%d" % n):
                break
            time.sleep(0.05)
        expected = content(folder.options)
        p = folder.start("xcb", {"DISPLAY": ":%d" % n})
        if not wait_window(p, ":%d" % n):
            counts["window never shown"] = counts.get("window never shown", 0) + 1
        time.sleep(0.5)   # the window built, its choices read
        os.unlink(folder.options)   # so only the program's write can bring it back
        x.kill()
        x.wait()
        status = wait(p, 10)
        if status is None:
            counts["not ended"] += 1
            p.kill()
            p.wait()
        statuses.append(status)
        if content(folder.options) != expected:
            counts["not written"] += 1
    print("the X server killed under the running window: %d rounds: %s; exit statuses %s"
          % (rounds, counts, sorted(set(statuses), key=str)))
    return faults + sum(counts.values())


def oversized(program, root, faults):
    folder = Folder(program, root)
    with open(folder.options, "wb") as f:
        f.truncate(1 << 40)
    p = folder.start()
    wait_catching(p)
    time.sleep(1.5)
    alive = p.poll() is None
    p.send_signal(signal.SIGTERM)
    time.sleep(1.0)
    p.send_signal(signal.SIGTERM)   # the error box at exit waits for OK
    status = wait(p, 10)
    size = os.stat(folder.options).st_size
    print("sparse 1 TB options.ini: running after 1.5 s: %s, exit status %s, size after %d" % (alive, status, size))
    return faults + (not alive) + (status != 1) + (size != 1 << 40) + len(folder.leftovers())


def hundred_megabytes(program, root, rounds, faults):
    """Starts with a 100 MB options.ini (over the limit: not read), each ended by SIGTERM twice."""
    folder = Folder(program, root)
    with open(folder.options, "wb") as f:
        f.write(b"[program]\nselect=0\nfirst=5\n" + b";" * (100 << 20) + b"\n")
    statuses = []
    for _ in range(rounds):
        p = folder.start()
        wait_catching(p)
        p.send_signal(signal.SIGTERM)
        # Signals that arrive before the loop runs count as one request: the error box shows at
        # the exit, and one of the later signals ends it.
        status = None
        for _ in range(20):
            status = wait(p, 1)
            if status is not None:
                break
            p.send_signal(signal.SIGTERM)
        if status is None:
            p.kill()
            p.wait()
        statuses.append(status)
    bad = sum(s != 1 for s in statuses)
    print("100 MB options.ini: %d starts, exit statuses %s" % (rounds, {s: statuses.count(s) for s in set(statuses)}))
    return faults + bad


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("program")
    ap.add_argument("--rounds", type=int, default=200)
    ap.add_argument("--only", nargs="*", default=None, help="run only these parts: kill copies early ending display size")
    args = ap.parse_args()
    wanted = lambda part: args.only is None or part in args.only
    program = os.path.abspath(args.program)
    random.seed(20261217)
    root = tempfile.mkdtemp(prefix="zelta-faults-")
    faults = 0
    try:
        if wanted("kill"):
            faults = kill_during_write(program, root, args.rounds, faults)
        if wanted("copies"):
            faults = copies_together(program, root, max(args.rounds // 4, 10), faults)
        if wanted("early"):
            faults = early_signal(program, root, max(args.rounds // 4, 22), faults)
        if wanted("ending"):
            faults = signal_while_ending(program, root, 5, faults)
        if wanted("display"):
            faults = display_dies(program, root, 5, faults)
        if wanted("size"):
            faults = oversized(program, root, faults)
            faults = hundred_megabytes(program, root, 20, faults)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    print("faults: %d" % faults)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
