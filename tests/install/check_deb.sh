#!/bin/sh
# Installs the built package through apt (its dependencies come from the
# archive), checks that its files stand where the desktop looks for them,
# starts and closes the installed program (check_installed.sh), then purges
# the package and checks that none of its files remain.
set -eu
cd "$(dirname "$0")/../.."
pkg=zelta-voronezh
app_id=org.example.zeltavoronezh
deb="./dist/${pkg}_$(dpkg-parsechangelog -S Version)_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "FAIL: no package $deb; run make deb"; exit 1; }
if [ "$(id -u)" = 0 ]; then SUDO=""; else SUDO="sudo"; fi

fail() { echo "FAIL: $*"; exit 1; }
installed() { dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null | grep -qx installed; }

list=$(mktemp)
trap 'rm -f "$list"; if installed; then echo "purging $pkg after the failure"; $SUDO apt-get purge -y "$pkg" >/dev/null; fi' EXIT

$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb"
installed || fail "$pkg is not installed after apt-get install"
dpkg-query -L "$pkg" > "$list"
owned() { grep -qxF "$1" "$list" && [ -f "$1" ]; }

# The menu entry and the software centre's description.
entry=/usr/share/applications/$app_id.desktop
metainfo=/usr/share/metainfo/$app_id.metainfo.xml
owned "$entry" || fail "the package does not ship $entry"
owned "$metainfo" || fail "the package does not ship $metainfo"
desktop-file-validate "$entry"
appstreamcli validate --no-net "$metainfo"
! grep -n '@[A-Z_]*@' "$metainfo" || fail "unconfigured placeholders in $metainfo"
exec_cmd=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
[ "$(command -v "$exec_cmd")" = /usr/bin/$pkg ] || fail "Exec=$exec_cmd is not the installed /usr/bin/$pkg"
[ "$(sed -n 's/^Icon=//p' "$entry")" = "$app_id" ] || fail "the desktop entry names another icon"

# Icons: every one in a directory of the hicolor theme that the theme's index
# lists, named after the application, a PNG as large as its directory says.
index=/usr/share/icons/hicolor/index.theme
[ -f "$index" ] || fail "no $index (hicolor-icon-theme)"
theme_dirs=$(sed -n 's/^Directories=//p' "$index" | tr ',' '\n')
icons=0
for f in $(grep '^/usr/share/icons/' "$list"); do
    [ -d "$f" ] && continue
    case "$f" in
        /usr/share/icons/hicolor/*/apps/$app_id.png|/usr/share/icons/hicolor/*/apps/$app_id.svg) ;;
        *) fail "icon outside share/icons/hicolor/<size>/apps/$app_id.*: $f" ;;
    esac
    dir=${f#/usr/share/icons/hicolor/}; dir=${dir%/$app_id.*}
    printf '%s\n' "$theme_dirs" | grep -qxF "$dir" || fail "$f: $dir is not a directory of the hicolor theme"
    size=${dir%%/*}
    case "$size" in
        scalable) [ "${f##*.}" = svg ] || fail "$f: not an SVG in scalable/" ;;
        *x*)
            [ "${f##*.}" = png ] || fail "$f: not a PNG in $size/"
            # NxN@S holds pictures of S times N pixels, for scaled screens.
            scale=1
            case "$size" in *@*) scale=${size#*@}; size=${size%@*} ;; esac
            want="$((${size%x*} * scale))x$((${size#*x} * scale))"
            wh=$(od -An -tu1 -j16 -N8 "$f" | awk '{printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
            [ "$wh" = "$want" ] || fail "$f is $wh, not $want" ;;
        *) fail "$f: unexpected size directory $size" ;;
    esac
    icons=$((icons + 1))
done
[ $icons -gt 0 ] || fail "the package ships no icon"
echo "icons: $icons, each where the hicolor theme looks"

# The manual page, found by man itself.
page=$(man -w "$pkg")
[ "$page" = /usr/share/man/man1/$pkg.1.gz ] || fail "man finds $page, not /usr/share/man/man1/$pkg.1.gz"
owned "$page" || fail "the package does not ship $page"

# The installed program, started and closed; its settings go to the user's configuration folder.
# (It also checks the 32x32, 48x48 and scalable icons are there.)
sh tests/install/check_installed.sh / /usr

$SUDO env DEBIAN_FRONTEND=noninteractive apt-get purge -y "$pkg"
! installed || fail "$pkg is still installed after apt-get purge"
[ -z "$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null | grep -v '^not-installed$' || true)" ] ||
    fail "$pkg left in the package database: $(dpkg-query -W -f='${db:Status-Abbrev}' "$pkg")"
left=0
while IFS= read -r f; do
    if [ -d "$f" ] && [ ! -L "$f" ]; then
        # A directory stays when another package owns it or it holds others' files.
        [ -z "$(ls -A "$f")" ] || continue
        dpkg-query -S "$f" >/dev/null 2>&1 && continue
        echo "left behind: empty directory $f"; left=1
    elif [ -e "$f" ] || [ -L "$f" ]; then
        echo "left behind: $f"; left=1
    fi
done < "$list"
[ $left = 0 ] || fail "files of $pkg remain after the purge"
echo "PASS: $pkg installs, runs, keeps its settings in the user's folder and purges cleanly ($(wc -l < "$list") paths)"
