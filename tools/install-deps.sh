#!/bin/sh
# Installs the Debian packages the build, the tests and the program need,
# and any named on the command line, only when some are missing. Needs root, or sudo.
set -e

# Build and unit tests.
PACKAGES="cmake make g++ qt6-base-dev qt6-base-dev-tools libgl-dev fonts-liberation2"
# Qt's own texts in Russian: the program loads them, the window tests check them, the Windows downloads ship them.
PACKAGES="$PACKAGES qt6-translations-l10n"
# The tray watch: the XEmbed tray through XFixes on Qt's X connection.
PACKAGES="$PACKAGES pkg-config libxcb1-dev libxcb-xfixes0-dev"
# Sanitizer and fuzzing builds.
PACKAGES="$PACKAGES clang libclang-rt-14-dev clang-format"
# Desktop entry, metainfo and manual page checks; the installed-copy check under a private X server.
PACKAGES="$PACKAGES desktop-file-utils appstream man-db xvfb xauth xdotool"
# End-to-end suite: private desktop sessions side by side (X server, buses, accessibility registry, window manager, tray), input and window tools.
PACKAGES="$PACKAGES python3 python3-pytest python3-pytest-xdist python3-gi gir1.2-atspi-2.0 at-spi2-core dbus-daemon dbus-bin xvfb openbox trayer xdotool wmctrl x11-utils x11-apps x11-xkb-utils x11-xserver-utils xkb-data"
# End-to-end suite on a dark colour scheme: Qt's GTK platform theme and the dark Adwaita theme.
PACKAGES="$PACKAGES qt6-gtk-platformtheme gnome-themes-extra"
# Native Wayland sessions for the program; the end-to-end suite's headless compositor, its StatusNotifier tray (Gio) and its pictures.
PACKAGES="$PACKAGES qt6-wayland weston gir1.2-glib-2.0 python3-pil"
# Signing the Windows downloads (Authenticode) and checking their signatures.
PACKAGES="$PACKAGES osslsigncode"
# Packages only some targets need (the benchmarks, say), named by the caller.
PACKAGES="$PACKAGES $*"
# End-to-end suite with a screen reader: Orca speaking through speech-dispatcher's dummy output.
# Installed without what they recommend, which is a whole spoken desktop (voices, sound server).
BARE_PACKAGES="orca speech-dispatcher"

missing_of() {
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || printf ' %s' "$p"
    done
}

missing=$(missing_of $PACKAGES)
missing_bare=$(missing_of $BARE_PACKAGES)
[ -z "$missing$missing_bare" ] && exit 0

echo "Installing:$missing$missing_bare"
if [ "$(id -u)" = 0 ]; then
    SUDO=""
elif command -v sudo >/dev/null 2>&1; then
    SUDO="sudo"
else
    echo "Missing packages:$missing$missing_bare. Run as root or install sudo, then try again." >&2
    exit 1
fi
# CI has just updated the package lists; elsewhere they may be missing or old.
[ -n "$CI" ] || $SUDO apt-get update
[ -z "$missing" ] || DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y $missing
[ -z "$missing_bare" ] || DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing_bare
