#!/usr/bin/python3
"""Internet-transfer tests: scripts run on one build against real local servers.
Usage: tests/net/run_net_tests.py native|win64 [name-filter]"""
import os
import sys
import tempfile
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cases  # noqa: E402
from harness import Harness  # noqa: E402


def main():
    mode = sys.argv[1]
    only = sys.argv[2] if len(sys.argv) > 2 else ""
    work = tempfile.mkdtemp(prefix="corvex-net-")
    os.chmod(work, 0o755)
    h = Harness(mode, work)
    passed = failed = 0
    try:
        h.start()
        for name, fn in cases.ALL:
            if only and only not in name:
                continue
            try:
                fn(h)
                passed += 1
            except Exception as e:  # one failing case must not hide the others
                failed += 1
                print(f"FAIL [{mode}] {name}: {e}")
                if os.environ.get("NET_TRACE"):
                    traceback.print_exc()
    finally:
        h.stop()
    print(f"net tests [{mode}]: {passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
