#!/usr/bin/python3
"""End-to-end run of the Windows program under Wine on a private X desktop (Xvfb, openbox,
trayer) with a Wine prefix of its own: starts the session, runs every scenario (or those
named), stops what it started."""

import argparse
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True

from harness import desktop, runner, wine  # noqa: E402
import scenarios_windows  # noqa: E402,F401 - registers the scenarios


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True, help="the built zelta-voronezh.exe")
    parser.add_argument("--wine-run", required=True, help="the build's Wine launcher (wine-run)")
    parser.add_argument("--shell-restart", required=True,
                        help="the stand-in for a restart of the Windows shell (shellrestart.exe)")
    parser.add_argument("--artifacts", default=os.path.join(os.getcwd(), "artifacts"))
    parser.add_argument("--source", default=os.path.normpath(os.path.join(HERE, "..", "..")))
    parser.add_argument("--list", action="store_true", help="list the scenarios and exit")
    parser.add_argument("only", nargs="*", help="names (or parts of names) of scenarios to run")
    args = parser.parse_args()

    # The Linux scenarios register too, as the shared helpers come with them.
    ours = [fn for fn in runner.registered() if fn.__module__.startswith("scenarios_windows")]
    chosen = [fn for fn in ours if not args.only or any(p in fn.__name__ for p in args.only)]
    if args.list:
        for fn in chosen:
            print("%-40s %s" % (fn.__name__, (fn.__doc__ or "").strip().splitlines()[0]))
        return 0
    if not chosen:
        print("no scenario matches %s" % " ".join(args.only), file=sys.stderr)
        return 2
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "BROWSER",
                 "XAUTHORITY", "WINEPREFIX"):
        os.environ.pop(name, None)
    os.makedirs(args.artifacts, exist_ok=True)
    logs = os.path.join(args.artifacts, "session-wine")
    os.makedirs(logs, exist_ok=True)

    started = time.monotonic()
    # Wine 8 keeps the size a tray's X windows had when an icon docked and misses their growth
    # after it, so clicks on the icon land outside it; a tray of fixed width does not grow.
    session = desktop.Session(logs, tray_width=wine.TRAY_WIDTH)
    session.start()
    prefix = wine.Prefix(os.path.abspath(args.wine_run), session.root)
    try:
        wine.bind_letters()
        prefix.create(session.base_env())
        print("session up on display %s with a Wine prefix in %.1f s" % (session.display, time.monotonic() - started),
              flush=True)

        class Context(runner.Context):
            def folder(self):
                f = wine.WineFolder(self.exe)
                self.folders.append(f)
                return f

            def launch(self, folder=None, wait=True):
                folder = folder or self.folder()
                log = os.path.join(self.artifacts, "program-%d.log" % (len(self.programs) + 1))
                program = wine.WineProgram(self.session, prefix, folder, log)
                self.programs.append(program)
                return program.start(wait)

        Context.prefix = prefix
        Context.shell_restart = os.path.abspath(args.shell_restart)
        with open(os.path.join(args.artifacts, "results-wine.txt"), "w") as log:
            results = runner.run_all(session, os.path.abspath(args.program), args.source, args.artifacts, chosen,
                                     log, context=Context)
    finally:
        prefix.shut_down(session.base_env())
        session.stop()

    passed = sum(1 for _, ok, _ in results if ok)
    print("\ne2e under Wine: %.1f s in all" % (time.monotonic() - started))
    for name, ok, elapsed in results:
        print("  %s %-40s %5.1f s" % ("PASS" if ok else "FAIL", name, elapsed))
    print("%d passed, %d failed" % (passed, len(results) - passed))
    return 0 if passed == len(results) else 1


if __name__ == "__main__":
    sys.exit(main())
