#!/bin/sh
# The manual page renders with no warning (man and groff, the way lintian runs
# them) and has a NAME line that lexgrog, which builds whatis, can read.
set -eu
page=$1
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
    echo "FAIL: $page renders with warnings:"; echo "$warnings"; exit 1
fi
lexgrog "$page"
