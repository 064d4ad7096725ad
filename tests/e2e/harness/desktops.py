"""Kinds of desktop beside the plain one: each gets a private session of its own.

A scenario marked with on_desktop(kind) runs only in a session of that kind. Such a session is
run by a second run of run_e2e.py, since a process joins one accessibility bus for its lifetime."""

import os
import subprocess
import sys

PLAIN = "plain"

# What differs from the plain session: the X server's arguments and screen, and the environment of
# every process of the session, the program included.
KINDS = {
    PLAIN: {},
    # A dark colour scheme reaching Qt through the desktop's GTK settings.
    "dark": {"env": {"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita:dark"}},
    # A 4K-like screen at 200 %: a 192-dpi X server and Qt scaling by 2.
    "scaled": {"xvfb_args": ["-dpi", "192"], "size": (2560, 1600), "env": {"QT_SCALE_FACTOR": "2"}},
    # A screen reader listening (harness/screen_reader.py): the session's reader is session.reader.
    "orca": {"screen_reader": True},
}


def on_desktop(kind):
    """Marks a scenario to run on a desktop of this kind."""
    if kind not in KINDS:
        raise ValueError("no desktop kind %r" % kind)

    def mark(fn):
        fn.desktop = kind
        return fn
    return mark


def desktop_of(fn):
    return getattr(fn, "desktop", PLAIN)


def session_options(kind):
    """Keyword arguments of desktop.Session for a session of this kind."""
    k = KINDS[kind]
    width, height = k.get("size", (1280, 1024))
    return {"width": width, "height": height, "xvfb_args": k.get("xvfb_args", ()), "env": k.get("env", {}),
            "screen_reader": k.get("screen_reader", False)}


def run_elsewhere(kind, names, args):
    """Runs the named scenarios in a session of this kind, in a run_e2e.py of their own; returns
    (name, passed, seconds) of each."""
    script = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "run_e2e.py")
    results_file = os.path.join(args.artifacts, "results-%s.txt" % kind)
    if os.path.exists(results_file):
        os.remove(results_file)
    argv = [sys.executable, script, "--program", args.program, "--artifacts", args.artifacts,
            "--source", args.source, "--desktop", kind, "--exact"] + names
    print("desktop %r: a session of its own for %s" % (kind, " ".join(names)), flush=True)
    run = subprocess.run(argv, check=False)
    results = []
    if os.path.exists(results_file):
        with open(results_file) as f:
            for line in f:
                verdict, name, elapsed = line.split()
                results.append((name, verdict == "PASS", float(elapsed)))
    # A run that broke off before a scenario finished fails that scenario.
    done = {name for name, _, _ in results}
    results.extend((name, False, 0.0) for name in names if name not in done)
    if run.returncode != 0 and all(ok for _, ok, _ in results):
        results.append(("session-" + kind, False, 0.0))  # it left processes behind
    return results
