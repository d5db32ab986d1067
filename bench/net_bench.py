#!/usr/bin/python3
"""A 100 MB download over FTP and over HTTP from local servers: the runtime against the curl command-line
tool on the same files. Prints the best of three wall-clock times and their ratio (target <= 1.5).
Usage: bench/net_bench.py native|win64"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "net"))
from servers import FTP_PASSWORD, FTP_USER, Servers  # noqa: E402

SIZE = 100 << 20


def best(fn, runs=3):
    times = []
    for _ in range(runs):
        t = time.perf_counter()
        fn()
        times.append(time.perf_counter() - t)
    return min(times)


def main():
    mode = sys.argv[1] if len(sys.argv) > 1 else "native"
    work = tempfile.mkdtemp(prefix="corvex-netbench-")
    os.chmod(work, 0o755)
    s = Servers(os.path.join(work, "srv"))
    try:
        s.make_ca()
        s.start_ftp()
        s.start_http()
        data = os.urandom(1 << 20) * 100
        s.reset_ftp_root({"big.bin": data})
        with open(os.path.join(s.www, "big.bin"), "wb") as f:
            f.write(data)
        out = os.path.join(work, "out.bin")

        def path(p):
            return p if mode == "native" else "Z:" + p.replace("/", "\\")

        def run_script(text):
            scp = os.path.join(work, "b.scp")
            with open(scp, "w", newline="\r\n") as f:
                f.write(text + "\n")
            if mode == "native":
                cmd = [os.path.join(ROOT, "build/native/corvex"), scp]
            else:
                cmd = [os.environ.get("WINE64", "/usr/lib/wine/wine64"), os.path.join(ROOT, "build/win64/corvex.exe"),
                       path(scp)]
            r = subprocess.run(cmd, stdin=subprocess.DEVNULL, capture_output=True, timeout=600)
            if os.path.getsize(out) != SIZE:
                raise RuntimeError(f"the runtime's download is incomplete: {r.stdout!r} {r.stderr[-500:]!r}")
            os.remove(out)

        def curl(url, *extra):
            subprocess.run(["curl", "-s", "-o", out, *extra, url], check=True)
            if os.path.getsize(out) != SIZE:
                raise RuntimeError("curl's download is incomplete")
            os.remove(out)

        http_url = f"http://127.0.0.1:{s.http_port}/big.bin"
        ftp_url = f"ftp://127.0.0.1:{s.ftp_port}/big.bin"
        rows = [
            ("http", lambda: run_script(f"HTTPRequest>{http_url},{path(out)},GET,,R"), lambda: curl(http_url)),
            ("ftp", lambda: run_script(f"Let>FTP_PASSIVE=1\nFTPGetFile>127.0.0.1,{FTP_USER},{FTP_PASSWORD},"
                                       f"{s.ftp_port},{path(out)},/,big.bin,I"),
             lambda: curl(ftp_url, "--user", f"{FTP_USER}:{FTP_PASSWORD}")),
        ]
        for name, ours, theirs in rows:
            a = best(ours)
            b = best(theirs)
            print(f"net {name} 100 MB download [{mode}]: {a:.2f} s, curl {b:.2f} s, ratio {a / b:.2f} (target <= 1.5)",
                  flush=True)
    finally:
        s.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
