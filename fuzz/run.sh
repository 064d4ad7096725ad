#!/bin/sh
# Runs every fuzzer at once, each for the given seconds from its committed seeds and the corpus it
# grew before, then prints one line per target: executions, final coverage (edges), features and
# corpus size. A crash fails the run; the failing target's log is shown.
# Usage: fuzz/run.sh BUILD_DIR SECONDS TARGET...
set -u
build=$1 seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
for f in "$@"; do
    seeds=$here/corpus/${f#fuzz_}
    mkdir -p "$build/corpus/$f"
    echo "== $f for $seconds s"
    ( cd "$build" && exec ./fuzz/$f -max_total_time="$seconds" -max_len=65536 -print_final_stats=1 \
        "corpus/$f" "$seeds" ) >"$build/$f.log" 2>&1 &
    eval "pid_$f=\$!"
done
summary="" failed=""
for f in "$@"; do
    eval "wait \$pid_$f"
    status=$?
    log=$build/$f.log
    if [ $status -ne 0 ]; then
        tail -n 40 "$log"
        echo "$f failed (status $status); its log: $log"
        failed="$failed $f"
        continue
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    last=$(grep -E '^#[0-9]+' "$log" | tail -n 1)
    cov=$(echo "$last" | sed -n 's/.* cov: \([0-9]*\).*/\1/p')
    ft=$(echo "$last" | sed -n 's/.* ft: \([0-9]*\).*/\1/p')
    corp=$(echo "$last" | sed -n 's/.* corp: \([0-9]*\).*/\1/p')
    summary="$summary$(printf '%-14s %12s %8s %8s %8s' "$f" "$runs" "$cov" "$ft" "$corp")
"
done
echo
printf '%-14s %12s %8s %8s %8s\n' target executions edges features corpus
printf '%s' "$summary"
[ -z "$failed" ] || { echo "failed:$failed"; exit 1; }
