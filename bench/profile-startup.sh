#!/bin/sh
# Instruction profile of the start-up on the offscreen platform (callgrind counts instructions, so the
# figures repeat on a busy machine). Needs the Release programs of `make bench`.
#   sh bench/profile-startup.sh [BENCH_BIN_DIR]      (default build-bench/bench)
# Leaves callgrind.profile.{full,bare}.out beside the programs, for callgrind_annotate or kcachegrind.
set -e
dir=${1:-build-bench/bench}
for kind in full bare; do
    # Written afresh for each start: a start writes its selections back at exit, and the window
    # without FormCreate has none.
    settings="$dir/options-bench.$kind.ini"
    printf '[program]\nselect=1\nfirst=42\nsecond=42\n' > "$settings"
    # A fixed joke seed: the joke drawn changes the count.
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen \
        valgrind --tool=callgrind --callgrind-out-file="$dir/callgrind.profile.$kind.out" \
        "$dir/start_$kind" "$settings" 1 >/dev/null 2>"$dir/callgrind.profile.$kind.log"
done

total() { sed -n 's/^totals: *//p' "$dir/callgrind.profile.$1.out"; }
echo "instructions: full start $(total full), without FormCreate $(total bare)"
echo
echo "== full start: largest inclusive costs"
callgrind_annotate --inclusive=yes --threshold=100 "$dir/callgrind.profile.full.out" 2>/dev/null \
    | sed -n '/file:function/,$p' | sed -n '2,41p' | cut -c1-160
echo
echo "== FormCreate and what it calls"
callgrind_annotate --inclusive=yes --tree=calling --threshold=100 "$dir/callgrind.profile.full.out" 2>/dev/null \
    | awk '/\*  .*TMainForm::FormCreate\(\)/ {on=1} on && /^$/ {exit} on' | cut -c1-160
