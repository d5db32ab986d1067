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
DEPS = os.environ.get("CORVEX_DEPS", "/var/cache/corvex-deps")
WIN_CURL = os.path.join(DEPS, "x86_64-w64-mingw32", "bin", "curl.exe")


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
    holder = None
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

        wine = os.environ.get("WINE64", "/usr/lib/wine/wine64")

        def runtime_cmd(scp):
            if mode == "native":
                return [os.path.join(ROOT, "build/native/corvex"), scp]
            return [wine, os.path.join(ROOT, "build/win64/corvex.exe"), path(scp)]

        def script(name, text):
            scp = os.path.join(work, name)
            with open(scp, "w", newline="\r\n") as f:
                f.write(text + "\n")
            return scp

        def run_script(text):
            r = subprocess.run(runtime_cmd(script("b.scp", text)), stdin=subprocess.DEVNULL, capture_output=True,
                               timeout=600)
            if os.path.getsize(out) != SIZE:
                raise RuntimeError(f"the runtime's download is incomplete: {r.stdout!r} {r.stderr[-500:]!r}")
            os.remove(out)

        def curl(url, *extra, windows=False):
            cmd = [wine, WIN_CURL, "-s", "-o", path(out)] if windows else ["curl", "-s", "-o", out]
            subprocess.run([*cmd, *extra, url], check=True, stdin=subprocess.DEVNULL, capture_output=True, timeout=600)
            if os.path.getsize(out) != SIZE:
                raise RuntimeError("curl's download is incomplete")
            os.remove(out)

        if mode != "native":
            holder = subprocess.Popen(runtime_cmd(script("hold.scp", "Wait>3600")), stdin=subprocess.DEVNULL,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(3)
        http_url = f"http://127.0.0.1:{s.http_port}/big.bin"
        ftp_url = f"ftp://127.0.0.1:{s.ftp_port}/big.bin"
        ftp_login = ["--user", f"{FTP_USER}:{FTP_PASSWORD}"]
        rows = [
            ("http", lambda: run_script(f"HTTPRequest>{http_url},{path(out)},GET,,R"), http_url, []),
            ("ftp", lambda: run_script(f"Let>FTP_PASSIVE=1\nFTPGetFile>127.0.0.1,{FTP_USER},{FTP_PASSWORD},"
                                       f"{s.ftp_port},{path(out)},/,big.bin,I"), ftp_url, ftp_login),
        ]
        for name, ours, url, extra in rows:
            a = best(ours)
            b = best(lambda: curl(url, *extra))
            if mode == "native":
                print(f"net {name} 100 MB download [native]: {a:.2f} s, curl {b:.2f} s, ratio {a / b:.2f} "
                      "(target <= 1.5)", flush=True)
                continue
            if not os.path.exists(WIN_CURL):
                print(f"net {name} 100 MB download [{mode}]: {a:.2f} s; no Windows curl tool at {WIN_CURL} "
                      f"(scripts/deps/curl.sh builds it); native curl {b:.2f} s, ratio {a / b:.2f}", flush=True)
                continue
            w = best(lambda: curl(url, *extra, windows=True))
            print(f"net {name} 100 MB download [{mode}]: {a:.2f} s, Windows curl under Wine {w:.2f} s, ratio "
                  f"{a / w:.2f} (target <= 1.5); native curl {b:.2f} s, ratio {a / b:.2f}", flush=True)
    finally:
        if holder:
            holder.kill()
            holder.wait()
        s.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
