#!/usr/bin/env python3
"""Inspects the container blocks appended to a runtime executable.

  container_tool.py blocks FILE     prints the block names in the order they appear
  container_tool.py markers FILE    fails unless the only markers are the identifier block at the end
"""
import re
import sys

OPEN = b"SO!#"
CLOSE = b"EO!#"
NAMES = [b"GUID", b"SCRIPT1", b"COMMANDLINE", b"CDT"]


def blocks(data):
    out = []
    pos = 0
    while True:
        at = data.find(OPEN, pos)
        if at < 0:
            return out
        name = next((n for n in NAMES if data.startswith(n, at + 4)), None)
        if name is None:
            out.append("?")
            pos = at + 4
            continue
        end = data.find(CLOSE + name, at + 4 + len(name))
        out.append(name.decode())
        pos = end + 4 + len(name) if end >= 0 else at + 4


def markers(data):
    opens = [m.start() for m in re.finditer(re.escape(OPEN), data)]
    closes = [m.start() for m in re.finditer(re.escape(CLOSE), data)]
    tail = re.search(rb"SO!#GUID\{[0-9A-Fa-f-]{36}\}EO!#GUID$", data)
    if not tail or len(opens) != 1 or len(closes) != 1 or opens[0] != tail.start():
        print(f"markers outside the identifier block: opens at {opens[:5]}, closes at {closes[:5]}")
        return 1
    return 0


def main():
    cmd, path = sys.argv[1], sys.argv[2]
    data = open(path, "rb").read()
    if cmd == "blocks":
        print(" ".join(blocks(data)))
        return 0
    if cmd == "markers":
        return markers(data)
    return 2


if __name__ == "__main__":
    sys.exit(main())
