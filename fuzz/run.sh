#!/bin/sh
# Runs each fuzzer for the given seconds from its committed seeds and the
# corpus it grew before, then prints one line per target: executions, final
# coverage (edges), features and corpus size. A crash stops the run and fails it.
# Usage: fuzz/run.sh BUILD_DIR SECONDS TARGET...
set -u
build=$1 seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
summary=""
for f in "$@"; do
    seeds=$here/corpus/${f#fuzz_}
    work=$build/corpus/$f
    log=$build/$f.log
    mkdir -p "$work"
    echo "== $f for $seconds s"
    ( cd "$build" && ./fuzz/$f -max_total_time="$seconds" -max_len=65536 -print_final_stats=1 \
        "corpus/$f" "$seeds" ) >"$log" 2>&1
    status=$?
    tail -n 25 "$log"
    if [ $status -ne 0 ]; then
        echo "$f failed (status $status); its log: $log"
        exit 1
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
