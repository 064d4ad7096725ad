"""Kinds of desktop beside the plain one: each gets a private session of its own.

A scenario marked with a kind (pytest.mark.dark, ...) runs only in a session of that kind. A process
joins one accessibility bus for its lifetime, so each kind's session is run by a pytest process of
its own (conftest.py starts one for each further kind a run selects)."""

PLAIN = "plain"

# What differs from the plain session: the X server's arguments and screen, and the environment of
# every process of the session, the program included.
KINDS = {
    PLAIN: {},
    # A dark colour scheme reaching Qt through the desktop's GTK settings.
    "dark": {"env": {"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita:dark"}},
    # A 4K-like screen at 200 %: a 192-dpi X server and Qt scaling by 2.
    "scaled": {"xvfb_args": ["-dpi", "192"], "size": (2560, 1600), "env": {"QT_SCALE_FACTOR": "2"}},
    # Screens where the windows opened over the main one must find their place beside it: a wide
    # one with room on either side, and a laptop's, where the journeys window has none.
    "wide": {"size": (1600, 1000)},
    "laptop": {"size": (1366, 768)},
    # A screen reader listening (harness/screen_reader.py): the session's reader is session.reader.
    "orca": {"screen_reader": True},
    # The Windows program under Wine, with a Wine prefix of the session's own (harness/wine.py).
    # Wine 8 keeps the size a tray's X windows had when an icon docked and misses their growth
    # after it, so clicks on the icon land outside it; a tray of fixed width, with room for a few
    # icons, does not grow.
    "wine": {"tray_width": 48, "wine": True},
    # The same on a laptop's screen, 1366 x 768, where a taskbar leaves less height than the window
    # asks for at 125 %.
    "wine_laptop": {"tray_width": 48, "size": (1366, 768), "wine": True},
}


def kind_of(marker_names):
    """The kind of session a scenario with these markers needs; at most one kind per scenario."""
    kinds = [name for name in marker_names if name in KINDS and name != PLAIN]
    if len(kinds) > 1:
        raise ValueError("a scenario runs on one kind of desktop, not on %s" % " and ".join(kinds))
    return kinds[0] if kinds else PLAIN


def is_wine(kind):
    """Whether a kind's session runs the Windows program under Wine, with a Wine prefix of its own."""
    return KINDS[kind].get("wine", False)


def session_options(kind):
    """Keyword arguments of desktop.Session for a session of this kind."""
    k = KINDS[kind]
    width, height = k.get("size", (1280, 1024))
    return {"width": width, "height": height, "xvfb_args": k.get("xvfb_args", ()), "env": k.get("env", {}),
            "screen_reader": k.get("screen_reader", False), "tray_width": k.get("tray_width")}
