"""Runs scripts on the native or the 64-bit Windows build and gives them the servers' addresses."""
import os
import subprocess

from servers import Servers, TelnetServer, start_pop3, start_smtp, stop_smtp

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


class Harness:
    def __init__(self, mode, work):
        self.mode = mode
        self.work = work
        self.s = Servers(os.path.join(work, "srv"))
        self.n = 0

    def start(self):
        self.s.make_ca()
        self.s.start_ftp()
        self.s.start_http()
        start_smtp(self.s)
        start_pop3(self.s)
        self.s.telnet = TelnetServer()

    def stop(self):
        stop_smtp(self.s)
        if hasattr(self.s, "telnet"):
            self.s.telnet.stop()
        self.s.stop()

    def path(self, unix_path):
        """A local path as the script under test writes it."""
        if self.mode == "native":
            return unix_path
        return "Z:" + unix_path.replace("/", "\\")

    def folder(self, name):
        d = os.path.join(self.work, name)
        os.makedirs(d, exist_ok=True)
        return d

    def run(self, script, timeout=60):
        """Runs the script text; returns its standard output lines."""
        self.n += 1
        scp = os.path.join(self.work, f"case{self.n}.scp")
        with open(scp, "w", newline="\r\n", encoding="utf-8-sig") as f:
            f.write("// test case\n" + script.strip() + "\n")
        if self.mode == "native":
            cmd = [os.path.join(ROOT, "build/native/corvex"), scp]
        else:
            cmd = [os.environ.get("WINE64", "/usr/lib/wine/wine64"), os.path.join(ROOT, "build/win64/corvex.exe"),
                   self.path(scp)]
        r = subprocess.run(cmd, cwd=self.work, stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout)
        out = r.stdout.decode("utf-8", "replace").replace("\r\n", "\n")
        self.last_stderr = r.stderr.decode("utf-8", "replace")
        return out.rstrip("\n").split("\n") if out.strip() else []

    def tls_vars(self):
        return f"Let>SSL_ROOT_CERT={self.path(self.s.ca)}\n"


def expect(actual, expected, what=""):
    if actual != expected:
        raise AssertionError(f"{what}\n  expected: {expected!r}\n  actual:   {actual!r}")
