"""Runs Orca's own entry point with its debug file written line by line.

Orca opens the debug file with default buffering and never flushes it, so what it said would
reach the file only in blocks; the suite reads it after every key."""

import builtins
import os
import runpy
import sys

ORCA = "/usr/bin/orca"


def line_buffered_open(file, mode="r", *args, **kwargs):
    if "w" in mode and not args and "buffering" not in kwargs:
        kwargs["buffering"] = 1
    return builtins.open(file, mode, *args, **kwargs)


def main():
    # Orca's own package, not a module of this folder, is what "orca" names.
    sys.path.remove(os.path.dirname(os.path.abspath(__file__)))
    entry = runpy.run_path(ORCA, run_name="orca_entry")["main"]
    # The name open in the script's own namespace is the one its main() calls for the file.
    entry.__globals__["open"] = line_buffered_open
    # Orca waits for every other Orca of the same user; those of other sessions on this machine
    # are none of this session's business.
    entry.__globals__["otherOrcas"] = lambda: []
    sys.argv = [ORCA] + sys.argv[1:]
    return entry()


if __name__ == "__main__":
    sys.exit(main())
