"""The program on a private desktop: the session of each kind of desktop as a fixture, each
scenario's context (and its failure report) as another.

A run serves one kind of session in its own process (a process joins one accessibility bus for
its lifetime); the scenarios of further kinds it selects run meanwhile in a pytest process of
their own each, whose outcome is this run's too. Under pytest-xdist (-n) every worker is such a
process with a session of its own, and a run selects one kind (-m), as CTest's runs do."""

import inspect
import os
import shutil
import subprocess
import sys
import time
import traceback

import pytest

# The source tree stays as checked out.
sys.dont_write_bytecode = True

from harness import desktop, desktops  # noqa: E402
from harness.context import Context  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))

# Nothing of an outer desktop may reach the session or the program.
OUTER_DESKTOP = ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS",
                 "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                 "GNOME_DESKTOP_SESSION_ID", "BROWSER", "XAUTHORITY", "WINEPREFIX")

KIND = pytest.StashKey[str]()
ELSEWHERE = pytest.StashKey[dict]()
OTHERS = pytest.StashKey[list]()
UNMARKED = pytest.StashKey[list]()
BUILD = pytest.StashKey[object]()


def pytest_addoption(parser):
    group = parser.getgroup("zelta", "the program on a private desktop")
    group.addoption("--program", help="the built executable (zelta-voronezh, or zelta-voronezh.exe "
                                      "with --wine-run)")
    group.addoption("--source", default=ROOT, help="the source tree, for the shipped data files")
    group.addoption("--artifacts", help="where failure reports and session logs go; by default "
                                        "tests/e2e/artifacts in the program's build, where CTest puts them")
    group.addoption("--site", help="the build's site address (ZELTA_SITE_BASE); by default read from "
                                   "the CMakeCache.txt of the program's build")
    group.addoption("--forum", help="the build's forum address (ZELTA_FORUM_BASE); by default as --site")
    group.addoption("--program-version", help="the version the program shows (major.minor of project(VERSION)); "
                                              "by default read as --site")
    group.addoption("--wine-run", help="the Windows build's Wine launcher: runs the wine scenarios")
    group.addoption("--shell-restart", help="the Windows build's stand-in for a restart of the shell "
                                            "(shellrestart.exe)")


class Build:
    """What the run was given: the program, the source tree and the build's own settings."""

    def __init__(self, config):
        opt = config.getoption
        self.program = os.path.abspath(opt("--program"))
        self.source = os.path.abspath(opt("--source"))
        self.artifacts = os.path.abspath(opt("--artifacts") or os.path.join(build_dir(self.program), "tests", "e2e",
                                                                             "artifacts"))
        self.wine_run = opt("--wine-run") and os.path.abspath(opt("--wine-run"))
        self.shell_restart = opt("--shell-restart") and os.path.abspath(opt("--shell-restart"))
        self.site = opt("--site") or cache_value(self.program, "ZELTA_SITE_BASE")
        self.forum = opt("--forum") or cache_value(self.program, "ZELTA_FORUM_BASE")
        self.version = opt("--program-version") or "%s.%s" % (
            cache_value(self.program, "CMAKE_PROJECT_VERSION_MAJOR"),
            cache_value(self.program, "CMAKE_PROJECT_VERSION_MINOR"))


def build_dir(program):
    """The build the program was built in: the nearest folder above it with a CMakeCache.txt, or
    the program's own folder."""
    folder = os.path.dirname(program)
    while not os.path.exists(os.path.join(folder, "CMakeCache.txt")):
        if os.path.dirname(folder) == folder:
            return os.path.dirname(program)
        folder = os.path.dirname(folder)
    return folder


def cache_value(program, name):
    """A setting of the build the program was built in."""
    cache = os.path.join(build_dir(program), "CMakeCache.txt")
    if os.path.exists(cache):
        with open(cache, encoding="utf-8") as f:
            for line in f:
                if line.startswith(name + ":"):
                    return line.split("=", 1)[1].strip()
    raise pytest.UsageError("no %s in a CMakeCache.txt above %s: pass it as an option" % (name, program))


# What a scenario says when it opens a page or reads an address: such a scenario carries the
# marker "address", which the build with other addresses runs again.
ADDRESS_WORDS = ("ctx.site", "ctx.forum", "forum_link(", ".opened(")


def pytest_itemcollected(item):
    """Every scenario, before -k and -m choose: one that reads an address is marked so."""
    if item.get_closest_marker("address") is None and \
            any(word in inspect.getsource(item.function) for word in ADDRESS_WORDS):
        item.config.stash.setdefault(UNMARKED, []).append(item.nodeid)


@pytest.hookimpl(trylast=True)  # after -k and -m have chosen
def pytest_collection_modifyitems(session, config, items):
    """Chooses the run's kind of session; what needs another kind waits for a process of its own."""
    if config.stash.get(UNMARKED, []):
        raise pytest.UsageError("these scenarios read an address or open a page, and lack the marker "
                                "'address': %s" % ", ".join(config.stash[UNMARKED]))
    if config.option.collectonly or not items:
        return
    if not config.getoption("--program"):
        raise pytest.UsageError("--program is needed to run scenarios (--collect-only lists them)")
    build = config.stash[BUILD] = Build(config)
    if not os.access(build.program, os.X_OK) and not build.wine_run:
        raise pytest.UsageError("not an executable: %s" % build.program)
    by_kind = {}
    for item in items:
        kind = desktops.kind_of(m.name for m in item.iter_markers())
        by_kind.setdefault(kind, []).append(item)
    # The Windows program only under Wine, and under Wine only the Windows program.
    by_kind = {k: its for k, its in by_kind.items() if desktops.is_wine(k) == bool(build.wine_run)}
    kept = {id(i) for its in by_kind.values() for i in its}
    left_out = [i for i in items if id(i) not in kept]
    if left_out:
        config.hook.pytest_deselected(items=left_out)
    by_kind = {k: its for k, its in by_kind.items() if its}
    if not by_kind:
        items[:] = []
        return
    kind = desktops.PLAIN if desktops.PLAIN in by_kind else next(iter(by_kind))
    if len(by_kind) > 1 and worker(config):
        raise pytest.UsageError("with -n, select the scenarios of one kind of desktop (-m); these need %s"
                                % ", ".join(sorted(by_kind)))
    config.stash[KIND] = kind
    config.stash[ELSEWHERE] = {k: [i.nodeid for i in its] for k, its in by_kind.items() if k != kind}
    items[:] = by_kind[kind]


def worker(config):
    """The pytest-xdist worker this process is ("gw0", ...), or None outside such a run."""
    return getattr(config, "workerinput", {}).get("workerid")


@pytest.hookimpl(trylast=True)
def pytest_collection_finish(session):
    """Starts each further kind's scenarios, once this run has chosen its own, beside it."""
    config = session.config
    if config.option.collectonly:
        return
    config.stash[OTHERS] = [(kind, start_kind(config, kind, nodeids))
                            for kind, nodeids in config.stash.get(ELSEWHERE, {}).items()]


def start_kind(config, kind, nodeids):
    build = config.stash[BUILD]
    argv = [sys.executable, "-m", "pytest", "--rootdir=%s" % config.rootpath, "-c", str(config.inipath),
            "--program=" + build.program, "--source=" + build.source, "--artifacts=" + build.artifacts,
            "--site=" + build.site, "--forum=" + build.forum,
            "--program-version=" + build.version]
    argv += ["--%s=%s" % (name, value) for name, value in
             (("wine-run", build.wine_run), ("shell-restart", build.shell_restart)) if value]
    if config.option.xmlpath:
        argv.append("--junitxml=%s" % os.path.join(build.artifacts, "results-%s.xml" % kind))
    argv += ["-v"] * max(config.option.verbose, 0) + nodeids
    os.makedirs(build.artifacts, exist_ok=True)
    log = open(os.path.join(build.artifacts, "run-%s.log" % kind), "w+b")
    proc = subprocess.Popen(argv, cwd=str(config.rootpath), stdout=log, stderr=subprocess.STDOUT)
    return proc, log


def pytest_sessionfinish(session, exitstatus):
    """Waits for each further kind's run and shows its output; its failure is this run's."""
    config = session.config
    others = config.stash.get(OTHERS, [])
    if session.shouldstop or exitstatus == pytest.ExitCode.INTERRUPTED:
        for _, (proc, _) in others:  # -x stopped it, or the user did
            proc.terminate()
    failed = []
    for kind, (proc, log) in others:
        status = proc.wait()
        log.seek(0)
        writer = config.get_terminal_writer()
        writer.line()
        writer.sep("=", "desktop %r: a session of its own for %d scenario(s)"
                   % (kind, len(config.stash[ELSEWHERE][kind])))
        writer.write(log.read().decode("utf-8", "replace"))
        log.close()
        if status != 0:
            failed.append(kind)
    if failed:
        config.get_terminal_writer().sep("=", "failed on desktop(s): %s" % ", ".join(failed), red=True)
        if session.exitstatus == pytest.ExitCode.OK:
            session.exitstatus = pytest.ExitCode.TESTS_FAILED


@pytest.fixture(scope="session")
def build(request):
    return request.config.stash[BUILD]


@pytest.fixture(scope="session")
def desktop_session(request, build):
    """The private session of the run's kind of desktop, shared by all its scenarios."""
    kind = request.config.stash[KIND]
    for name in OUTER_DESKTOP:
        os.environ.pop(name, None)
    os.makedirs(build.artifacts, exist_ok=True)
    suffix = ("" if kind == desktops.PLAIN else "-" + kind) + \
        ("-" + worker(request.config) if worker(request.config) else "")
    logs = os.path.join(build.artifacts, "session" + suffix)
    os.makedirs(logs, exist_ok=True)
    started = time.monotonic()
    session = desktop.Session(logs, **desktops.session_options(kind))
    session.start()
    try:
        if desktops.is_wine(kind):
            from harness import wine
            with wine.prepared(session, build) as context:
                announce(request.config, "session%s up on display %s with a Wine prefix in %.1f s"
                         % (suffix, session.display, time.monotonic() - started))
                yield session, context
        else:
            os.environ["DBUS_SESSION_BUS_ADDRESS"] = session.bus_address
            from harness import a11y, x11
            a11y.init(session.a11y_address)
            x11.setup_keyboard()
            announce(request.config, "session%s up on display %s in %.1f s"
                     % (suffix, session.display, time.monotonic() - started))
            yield session, Context
    finally:
        session.stop()
    left = session.leftovers()
    if left:
        raise AssertionError("processes of the session still running after teardown: %s" % left)


def announce(config, text):
    config.get_terminal_writer().line("\n" + text)


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    """Keeps each phase's report on the item, for the scenario's failure report."""
    outcome = yield
    report = outcome.get_result()
    setattr(item, "report_" + report.when, report)


@pytest.fixture
def ctx(request, build, desktop_session):
    """A scenario's context: the programs and folders it starts end with it; when it fails, its
    steps, the error, a screenshot, the accessibility tree and the window list stay in
    artifacts/<scenario>/."""
    session, context = desktop_session
    artifacts = os.path.join(build.artifacts, request.node.name)
    shutil.rmtree(artifacts, ignore_errors=True)
    os.makedirs(artifacts)
    c = context(session, build, artifacts)
    c.begin()
    yield c
    report = getattr(request.node, "report_call", None)
    failed = report is not None and report.failed
    notes = c.report_failure() if failed else []
    error = report.longreprtext if failed else ""
    try:
        c.finish()
    except Exception:  # noqa: BLE001 - reported below, and then raised
        error += "cleanup failed:\n" + traceback.format_exc()
        failed = True
        raise
    finally:
        if failed:
            with open(os.path.join(artifacts, "failure.txt"), "w", encoding="utf-8") as f:
                f.write("\n".join(c.log_lines) + "\n\n" + error + "\n" + "\n".join(notes) + "\n")
        else:
            shutil.rmtree(artifacts, ignore_errors=True)
