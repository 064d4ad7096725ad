"""A screen reader in the session: speech-dispatcher with its dummy output (no sound card) on a
socket of its own, and Orca with default settings writing every utterance to its debug file.

Orca logs each thing it says as a "SPEECH OUTPUT: '...'" line; scenarios read what it said
after a key, from a mark taken before the key."""

import json
import os
import re
import sys
import time

from . import poll

_LAUNCHER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "orca_launch.py")
# A time stamp first; the voice, when given, after the text.
_SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)'(?: ?\[?\{.*\}\]?)?\s*$")

# Orca's defaults, and no first-start assistant.
_SETTINGS = {
    "general": {"firstStart": False},
    "profiles": {"default": {"profile": ["Default", "default"], "pronunciations": {}, "keybindings": {}}},
    "pronunciations": {},
    "keybindings": {},
}


def start(session):
    """Starts speech-dispatcher and Orca as processes of the session; returns the Reader."""
    root = os.path.join(session.root, "orca")
    speechd_dir = os.path.join(root, "speechd")
    prefs = os.path.join(root, "prefs")
    for d in (speechd_dir, prefs):
        os.makedirs(d)
    socket = os.path.join(speechd_dir, "speechd.sock")
    # The dummy module still opens an audio output; libao's null driver needs no sound card.
    with open(os.path.join(speechd_dir, "speechd.conf"), "w", encoding="utf-8") as f:
        f.write('AddModule "dummy" "sd_dummy" ""\nDefaultModule dummy\nAudioOutputMethod "libao"\nLogLevel 3\n')
    with open(os.path.join(session.home, ".libao"), "w", encoding="utf-8") as f:
        f.write("default_driver=null\n")
    with open(os.path.join(prefs, "user-settings.conf"), "w", encoding="utf-8") as f:
        json.dump(_SETTINGS, f)
    env = session.base_env()
    env["SPEECHD_ADDRESS"] = "unix_socket:" + socket
    session.spawn("speech-dispatcher", [
        "speech-dispatcher", "--run-single", "--timeout", "0", "--communication-method", "unix_socket",
        "--socket-path", socket, "--config-dir", speechd_dir, "--log-dir", speechd_dir,
        "--pid-file", os.path.join(speechd_dir, "speechd.pid")], env=env)
    poll.until(lambda: os.path.exists(socket), 10.0, "speech-dispatcher to open its socket")
    reader = Reader(os.path.join(session.log_dir, "orca-debug.txt"))
    if os.path.exists(reader.path):
        os.remove(reader.path)  # an earlier run's, in the same folder
    proc = session.spawn("orca", [sys.executable, _LAUNCHER, "--debug-file", reader.path, "-u", prefs], env=env)

    def ready():
        if not proc.running():
            raise poll.Fatal("Orca ended during start-up; see %s" % proc.log_path)
        return reader.said_since(0)  # it greets once it listens to the desktop
    poll.until(ready, 30.0, "Orca to start speaking")
    return reader


class Reader:
    """What Orca wrote to its debug file, and the utterances in it."""

    def __init__(self, path):
        self.path = path

    def text(self):
        try:
            with open(self.path, encoding="utf-8", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def mark(self):
        """A point in the log; what is said after it is said_since(mark)."""
        return len(self.text())

    def said_since(self, mark):
        return [m.group(1) for m in map(_SPOKEN.search, self.text()[mark:].splitlines()) if m]

    def wait_said(self, mark, wanted, timeout=15.0):
        """Waits until an utterance after mark contains wanted; returns all said since mark."""
        try:
            poll.until(lambda: any(wanted in u for u in self.said_since(mark)), timeout,
                       "Orca to say %r" % wanted)
        except poll.Timeout:
            raise AssertionError("Orca did not say %r; it said %r" % (wanted, self.said_since(mark))) from None
        return self.said_since(mark)

    def settle(self, mark, quiet=0.5, timeout=10.0):
        """Waits until Orca has worked through what it was told (its log stands still for a
        moment: it logs every event it handles); returns all said since mark."""
        size, since = -1, time.monotonic()
        deadline = since + timeout
        while time.monotonic() < deadline:
            now = os.path.getsize(self.path) if os.path.exists(self.path) else 0
            if now != size:
                size, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                break
            poll.idle(0.05)
        return self.said_since(mark)
