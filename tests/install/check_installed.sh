#!/bin/sh
# Starts an installed copy (from a staging root) under a private X server with a
# temporary home, leaves it with "Выход", and checks where options.ini landed:
# in the user's configuration folder, not beside the executable.
set -eu

STAGE=$(cd "$1" && pwd)
PREFIX=${2:-/usr}
BIN="$STAGE$PREFIX/bin/zelta-voronezh"
[ -x "$BIN" ] || { echo "FAIL: no installed executable at $BIN"; exit 1; }
for f in share/applications/org.example.zeltavoronezh.desktop \
         share/metainfo/org.example.zeltavoronezh.metainfo.xml \
         share/icons/hicolor/16x16/apps/org.example.zeltavoronezh.png \
         share/icons/hicolor/22x22/apps/org.example.zeltavoronezh.png \
         share/icons/hicolor/24x24/apps/org.example.zeltavoronezh.png \
         share/icons/hicolor/32x32/apps/org.example.zeltavoronezh.png \
         share/icons/hicolor/48x48/apps/org.example.zeltavoronezh.png \
         share/icons/hicolor/64x64/apps/org.example.zeltavoronezh.png \
         share/icons/hicolor/128x128/apps/org.example.zeltavoronezh.png \
         share/icons/hicolor/256x256/apps/org.example.zeltavoronezh.png \
         share/icons/hicolor/scalable/apps/org.example.zeltavoronezh.svg; do
    [ -f "$STAGE$PREFIX/$f" ] || { echo "FAIL: not installed: $PREFIX/$f"; exit 1; }
done

HOME_DIR=$(mktemp -d)
trap 'rm -rf "$HOME_DIR"' EXIT
export HOME="$HOME_DIR" XDG_CONFIG_HOME="$HOME_DIR/.config" XDG_RUNTIME_DIR="$HOME_DIR/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"

cat > "$HOME_DIR/session.sh" <<'SESSION'
#!/bin/sh
"$BIN" &
pid=$!
# The window is centred; "Выход" sits at 441, 572 of its client area.
win=$(timeout 20 xdotool search --sync --onlyvisible --name "ЗЕЛТА Воронеж" | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$win")"
xdotool mousemove $((X + 441)) $((Y + 572)) click 1
i=0
while kill -0 $pid 2>/dev/null && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
if kill -0 $pid 2>/dev/null; then kill $pid; echo "FAIL: the program did not end after Выход"; exit 1; fi
wait $pid
SESSION
export BIN
xvfb-run -a -s "-screen 0 1024x768x24" sh "$HOME_DIR/session.sh"

ini="$XDG_CONFIG_HOME/ЗЕЛТА Воронеж/options.ini"
[ -f "$ini" ] || { echo "FAIL: no options.ini in the configuration folder"; find "$HOME_DIR" -name options.ini; exit 1; }
[ ! -e "$(dirname "$BIN")/options.ini" ] || { echo "FAIL: options.ini written beside the executable"; exit 1; }
grep -q '^select=1$' "$ini" && grep -q '^first=0$' "$ini" || { echo "FAIL: unexpected content:"; cat "$ini"; exit 1; }
echo "PASS: the installed copy keeps options.ini in $ini"
