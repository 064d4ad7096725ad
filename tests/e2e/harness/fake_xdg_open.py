#!/usr/bin/python3
# Stands in for the browser hand-over: records what it was given, one JSON list a line.
import json
import os
import sys

with open(os.environ["ZELTA_E2E_OPEN_LOG"], "a", encoding="utf-8") as log:
    log.write(json.dumps(sys.argv[1:], ensure_ascii=False) + "\n")
