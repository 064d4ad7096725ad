#!/usr/bin/python3
"""End-to-end run of the program on a private desktop: starts the session,
runs every scenario (or those named), stops what it started."""

import argparse
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
# The source tree stays as checked out.
sys.dont_write_bytecode = True

from harness import desktop, desktops, runner  # noqa: E402
import scenarios  # noqa: E402,F401 - registers the scenarios


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True, help="the built executable")
    parser.add_argument("--artifacts", default=os.path.join(os.getcwd(), "artifacts"),
                        help="where failure reports go")
    parser.add_argument("--source", default=os.path.normpath(os.path.join(HERE, "..", "..")),
                        help="the source tree, for the shipped data files")
    parser.add_argument("--list", action="store_true", help="list the scenarios and exit")
    parser.add_argument("only", nargs="*", help="names (or parts of names) of scenarios to run")
    # A run for one kind of desktop only, started by a run of all (harness/desktops.py).
    parser.add_argument("--desktop", help=argparse.SUPPRESS)
    parser.add_argument("--exact", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()

    chosen = [fn for fn in runner.registered()
              if not args.only or any(part == fn.__name__ if args.exact else part in fn.__name__
                                      for part in args.only)]
    if args.list:
        for fn in chosen:
            print("%-36s %s" % (fn.__name__, (fn.__doc__ or "").strip().splitlines()[0]))
        return 0
    if not chosen:
        print("no scenario matches %s" % " ".join(args.only), file=sys.stderr)
        return 2
    program = os.path.abspath(args.program)
    if not os.access(program, os.X_OK):
        print("not an executable: %s" % program, file=sys.stderr)
        return 2
    args.program = program
    kind = args.desktop or desktops.PLAIN
    elsewhere = {}
    if args.desktop is None:
        for fn in chosen:
            if desktops.desktop_of(fn) != kind:
                elsewhere.setdefault(desktops.desktop_of(fn), []).append(fn.__name__)
    chosen = [fn for fn in chosen if desktops.desktop_of(fn) == kind]

    os.makedirs(args.artifacts, exist_ok=True)
    # Nothing of an outer desktop may reach the session or the program.
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS",
                 "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                 "GNOME_DESKTOP_SESSION_ID", "BROWSER", "XAUTHORITY"):
        os.environ.pop(name, None)

    started = time.monotonic()
    results, left = [], []
    if chosen:
        results, left = run_session(kind, chosen, program, args)
    for other, names in elsewhere.items():
        results.extend(desktops.run_elsewhere(other, names, args))

    passed = sum(1 for _, ok, _ in results if ok)
    failed = len(results) - passed
    print("\ne2e: %.1f s in all" % (time.monotonic() - started))
    for name, ok, elapsed in results:
        print("  %s %-36s %5.1f s" % ("PASS" if ok else "FAIL", name, elapsed))
    print("%d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 and not left else 1


def run_session(kind, chosen, program, args):
    """Runs the scenarios in one private session of this kind of desktop."""
    started = time.monotonic()
    suffix = "" if kind == desktops.PLAIN else "-" + kind
    session_logs = os.path.join(args.artifacts, "session" + suffix)
    os.makedirs(session_logs, exist_ok=True)
    session = desktop.Session(session_logs, **desktops.session_options(kind))
    session.start()
    print("session%s up on display %s in %.1f s" % (suffix, session.display, time.monotonic() - started),
          flush=True)
    try:
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = session.bus_address
        from harness import a11y, x11
        a11y.init(session.a11y_address)
        x11.setup_keyboard()
        with open(os.path.join(args.artifacts, "results%s.txt" % suffix), "w") as log:
            results = runner.run_all(session, program, args.source, args.artifacts, chosen, log)
    finally:
        session.stop()
        left = session.leftovers()
        if left:
            print("processes of the session still running after teardown: %s" % left, flush=True)
    return results, left


if __name__ == "__main__":
    sys.exit(main())
