"""Browser automation against Debian's chromium and a local web server: each case runs a script on
the native build (or the 64-bit Windows build under Wine) and checks its output, the files it wrote
and what the server received. Usage: run_browser_tests.py native|win64 [case ...]"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

from pages import Pages

CHROMIUM = "/usr/lib/chromium/chromium"
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ALL = []


def case(fn):
    ALL.append(fn)
    return fn


def expect(actual, expected, what=""):
    if actual != expected:
        raise AssertionError(f"{what}\n  expected: {expected!r}\n  actual:   {actual!r}")


def profiles():
    """Profile folders of started browsers: the system's temporary folder, or Wine's."""
    found = set(glob.glob(os.path.join(tempfile.gettempdir(), "corvex-browser-*")))
    prefix = os.environ.get("WINEPREFIX")
    if prefix:
        found |= set(glob.glob(os.path.join(prefix, "drive_c/users/*/AppData/Local/Temp/corvex-browser-*")))
    return found


class Harness:
    def __init__(self, mode, work):
        self.mode = mode
        self.work = work
        self.web = Pages()
        self.n = 0

    def path(self, unix_path):
        return unix_path if self.mode == "native" else "Z:" + unix_path.replace("/", "\\")

    def url(self, page):
        return self.web.base + page

    def script(self, script, args=()):
        """Writes the script with the common settings; gives its path and the command that runs it."""
        self.n += 1
        scp = os.path.join(self.work, f"case{self.n}.scp")
        prelude = "Let>BROWSER_HEADLESS=1\nLet>IGNOREERRORS=1\n"
        if self.mode != "native":
            # The Windows build under Wine starts the host's chromium: its program, not the wrapper script.
            prelude += f"Let>BROWSER_EXE={CHROMIUM}\n"
        with open(scp, "w", newline="\r\n", encoding="utf-8-sig") as f:
            f.write(prelude + script.strip() + "\n")
        if self.mode == "native":
            cmd = [os.path.join(ROOT, "build/native/corvex"), scp, *args]
        else:
            cmd = [os.environ.get("WINE64", "/usr/lib/wine/wine64"), os.path.join(ROOT, "build/win64/corvex.exe"),
                   self.path(scp), *args]
        return scp, cmd

    def run(self, script, args=(), timeout=300):
        scp, cmd = self.script(script, args)
        before = profiles()
        # Output goes to files, not pipes: under Wine the server and the programs a run starts for it
        # (the desktop's process among them) keep the run's standard handles open after it has ended,
        # and a pipe's reader would wait for them as well. Only the run's own process is waited for.
        with open(scp + ".out", "w+b") as out_file, open(scp + ".err", "w+b") as err_file:
            try:
                subprocess.run(cmd, cwd=self.work, stdin=subprocess.DEVNULL, stdout=out_file, stderr=err_file,
                               timeout=timeout)
            except subprocess.TimeoutExpired:
                err_file.seek(0)
                tail = err_file.read()[-2000:].decode("utf-8", "replace")
                raise AssertionError(f"the run did not end within {timeout} s; its last error output:\n{tail}")
            out_file.seek(0)
            out = out_file.read().decode("utf-8", "replace").replace("\r\n", "\n")
        # The browser a run started ends with the run, and its profile goes with it.
        left = profiles() - before
        expect(sorted(left), [], "profiles left behind by the run")
        return out.rstrip("\n").split("\n") if out.strip() else []


@case
def instances_navigation_history_and_quit(h):
    out = h.run(f"""
IECreate>ie
SOWriteLn>create %ie%
IENavigate>ie,{h.url('/form.html')},r
IEWaitDocumentComplete>ie,c
IEGetURL>ie,u
SOWriteLn>nav %r% %c% %u%
IENavigate>ie,{h.url('/table.html')},r
IEGoBack>ie,b
IEWait>ie
IEGetURL>ie,u
SOWriteLn>back %b% %u%
IEGoForward>ie,f
IEWait>ie
IEGoForward>ie,f2
IEGetURL>ie,u
SOWriteLn>forward %f% %f2% %u%
IERefresh>ie,rf
IEWaitDocumentComplete>ie,c
SOWriteLn>refresh %rf% %c%
IENavigate>7,{h.url('/form.html')},bad
IEGetURL>7,bu
IEWaitDocumentComplete>-1,bc
SOWriteLn>out of range %bad% [%bu%] %bc%
IEGetFromURL>TABLE.html,g1
IEGetFromURL>table.html,g2
IEGetFromURL>nowhere.example,g3
SOWriteLn>from url %g1% %g2% %g3%
IEQuit>ie,q
IEQuit>ie,q2
IEGetURL>g1,gu
SOWriteLn>quit %q% %q2%
IECreate>ie2
SOWriteLn>again %ie2%
""")
    t = h.url("/table.html")
    f = h.url("/form.html")
    expect(out, ["create 0", f"nav 0 1 {f}", f"back 0 {f}", f"forward 0 1 {t}", "refresh 0 1",
                 "out of range 1 [] 0", "from url 1 2 -1", "quit 0 1", "again 3"])


@case
def forms_every_input_kind_posted_to_the_server(h):
    action = h.url("/post2")
    out = h.run(f"""
IECreate>ie
IENavigate>ie,{h.url('/form.html')},r
IEFormFill>ie,,f1,user,alice,,r1
IEFormFill>ie,,f1,pw,secret1,,r2
IEFormFill>ie,,f1,mail,a@b.example,,r3
IEFormFill>ie,,f1,num,42,,r4
IEFormFill>ie,,f1,day,2024-05-01,,r5
IEFormFill>ie,,f1,note,"one, two",,r6
IEFormFill>ie,,f1,one,Green,,r7
IEFormFill>ie,,f1,one,Purple,,r8
IEFormFill>ie,,f1,many,#INDEX#:ALL,,r9
IESetTimeout>1,t
IEFormFill>ie,,f1,nosuch,x,,r10
IEFormFill>ie,,f2,pw,x,,r11
SOWriteLn>fill %r1% %r2% %r3% %r4% %r5% %r6% %r7% %r8% %r9% %r10% %r11%
IEClickTag>ie,,f1,input,CHECKBOX,agree:yes,c1
IEClickTag>ie,,f1,input,RADIO,size:L,c2
IEClickTag>ie,,f2,input,RADIO,size:L,c3
IESetTimeout>30,t
SOWriteLn>click %c1% %c2% %c3%
IEFormFill>ie,,f1,watched,zz,onchange,w
IEExtractTag>ie,,title,0,0,title
SOWriteLn>onchange %w% %title%
IEFormSubmit>ie,,f1,s
IEWaitDocumentComplete>ie,c
IEExtractTagByName>ie,,p,got,0,got
SOWriteLn>submit %s% %c% %got%
IENavigate>ie,{h.url('/form.html')},r
IEFormFill>ie,,ACTION:{action},user,bob,submit,s2
IEWaitDocumentComplete>ie,c
IESetTimeout>1,t
IEFormSubmit>ie,,nosuch,s3
SOWriteLn>by action %s2% %c% %s3%
IESetTimeout>0,t
IEFormFill>ie,,,user,x,,z
IEClickTag>ie,,,p,INDEX,0,z2
SOWriteLn>no time %t% %z% %z2%
""")
    expect(out, ["fill 1 1 1 1 1 1 1 -1 1 0 0", "click 1 1 0", "onchange 1 changed:zz", "submit 1 1 posted",
                 "by action 1 1 0", "no time 0 0 0"])
    posted = [r for r in h.web.take() if r.startswith("POST")]
    expect(posted, ["POST /post user=alice&pw=secret1&secret=h&num=42&day=2024-05-01&note=one%2C+two&one=Green"
                    "&many=A&many=B&many=C&agree=yes&size=L&watched=zz",
                    "POST /post2 user=bob"])


@case
def extracting_elements_tables_and_text(h):
    d = os.path.join(h.work, "tables")
    os.makedirs(d, exist_ok=True)
    plain, flat, named, missing = (os.path.join(d, n) for n in ("plain.csv", "flat.csv", "named.csv", "missing.csv"))
    with open(missing, "w") as f:
        f.write("old")
    out = h.run(f"""
IECreate>ie
IENavigate>ie,{h.url('/table.html')},r
IEExtractTag>ie,,p,1,0,e1
IEExtractTag>ie,,p,9,0,e2
IEExtractTagByAttrib>ie,,p,class,para,0,e3
IEExtractTagByAttrib>ie,,p,CLASS,para,1,e4
IEExtractTagByName>ie,,input,cb,0,e5
IEExtractTagByName>ie,,a,l2,1,e6
SOWriteLn>[%e1%] [%e2%] [%e3%] [%e4%] [%e5%] [%e6%]
IEExtractTable>ie,,1,{h.path(plain)},0,t1
IEExtractTable>ie,,1,{h.path(flat)},1,t2
IEExtractTableByName>ie,,prices,{h.path(named)},1,t3
IEExtractTableByName>ie,,nosuch,{h.path(missing)},1,t4
IEExtractTable>ie,,5,{h.path(missing)},1,t5
SOWriteLn>tables %t1% %t2% %t3% %t4% %t5%
IEContainsText>ie,,Second,x1
IEContainsText>ie,,second,x2
IEContainsText>ie,nosuchframe,Second,x3
SOWriteLn>contains %x1% %x2% %x3%
IEWaitForText>ie,,</p><p>Three,1,0,w1
IEWaitForText>ie,,never there,0,1,w2
IEWaitForText>ie,,Second,0,-1,w3
SOWriteLn>wait %w1% %w2% %w3%
IEClickTag>ie,,,a,INDEX,0,k
IEWaitDocumentComplete>ie,c
SOWriteLn>index click %k% %c%
""")
    expect(out, ['[Two] [] [One] [<p class="para">One</p>] [v:CHECKED] [<a href="/post?x=2" id="l2">Second</a>]',
                 "tables 0 0 0 1 1", "contains 1 -1 0", "wait 1 0 0", "index click 1 1"])
    expect(h.web.take(), ["GET x=1"], "the first link was followed")
    with open(plain, "rb") as f:
        expect(f.read(), b'"Item","Note"\r\n"Pen","says ""hi"""\r\n"Two\r\nlines","x,y"\r\n', "plain table")
    with open(flat, "rb") as f:
        expect(f.read(), b'"Item","Note"\r\n"Pen","says ""hi"""\r\n"Two lines","x,y"\r\n', "flattened table")
    with open(named, "rb") as f:
        expect(f.read(), b'"Item","Note"\r\n"Pen","says ""hi"""\r\n"Two lines","x,y"\r\n', "table by name")
    expect(os.path.exists(missing), False, "the file is deleted first")


@case
def frames_and_positions(h):
    out = h.run(f"""
IECreate>ie
IENavigate>ie,{h.url('/frames.html')},r
IEWaitDocumentComplete>ie,c
IEExtractTag>ie,inner,p,0,0,a
IEExtractTag>ie,deep,td,0,0,b
IEContainsText>ie,inner,inner text,x1
IEContainsText>ie,,inner text,x2
SOWriteLn>[%a%] [%b%] %x1% %x2%
IEClickTag>ie,inner,,button,ID,ib,k
IEWaitForText>ie,inner,inner clicked,0,5,w
SOWriteLn>click in frame %k% %w%
IEFormFill>ie,deep,df,d,deep value,,f
IEExtractTag>ie,deep,input,0,0,v
SOWriteLn>fill in frame %f% %v%
IEGetTagPos>ie,inner,button,ID,ib,x,y
IEGetTagPos>ie,,iframe,INDEX,0,x2,y2
Let>dx={{%x%-%x2%}}
Let>dy={{%y%-%y2%}}
SOWriteLn>pos %dx% %dy%
SOWriteLn>%x2% %y2%
""")
    expect(out[:4], ["[inner text] [deep cell] 1 -1", "click in frame 1 1", "fill in frame 1 deep value", "pos 20 30"])
    # The page's client area on the screen, then the frame's offset in it.
    x2, y2 = (int(v) for v in out[4].split())
    expect(x2 >= 100 and y2 >= 50, True, out[4])


@case
def tag_commands_find_the_page_by_address(h):
    out = h.run(f"""
IECreate>ie
IENavigate>ie,{h.url('/table.html')},r
IEGetTagArray>TABLE.HTML,p,T,arr
SOWriteLn>%arr% %arr_count% %arr_1% %arr_3%
IEGetTagArray>table.html,a,O,links
SOWriteLn>%links_count% %links_2%
IEGetTagArray>table.html,h1,T,none
SOWriteLn>none %none_count%
IEGetTagsByAttrib>table.html,p,class=para,H,paras
SOWriteLn>%paras_count% %paras_2%
IETagEvent>table.html,a,3,click,
SOWriteLn>%LAST_ERROR%
IEGetTagArray>nowhere.example,p,T,x
SOWriteLn>%LAST_ERROR%
IETagEvent>table.html,input,1,focus,
IETagEventByAttrib>table.html,p,class=para,write,new text
IEExtractTag>ie,,p,0,0,p0
SOWriteLn>[%p0%]
IETagEventByAttrib>table.html,a,id=l2,click,
IEWait>post?x=2
IEGetURL>ie,u
SOWriteLn>%u%
""")
    expect(out, ["3 3 One Three", '2 <a href="/post?x=2" id="l2">Second</a>', "none 0", "2 Two",
                 "Tag not found", "No matching IE instance found", "[One]", h.url("/post?x=2")])


@case
def window_handle_and_showing_without_a_window(h):
    """A headless browser has no window: its handle is 0, and showing or hiding it changes nothing
    the script relies on (and waits for nothing)."""
    out = h.run(f"""
IECreate>ie
IENavigate>ie,{h.url('/table.html')},r
IEGetHWND>ie,w1
IEGetHWND>9,w2
IEShowIE>ie,0
IEShowIE>ie,1
IEShowIE>9,0
IEExtractTag>ie,,p,0,0,t
SOWriteLn>%w1% %w2% %t%
""")
    expect(out, ["0 0 One"])


@case
def new_windows_and_downloads(h):
    folder = os.path.join(h.work, "downloads")
    os.makedirs(folder, exist_ok=True)
    out = h.run(f"""
IEOnDownload>1,{h.path(folder)},d
IECreate>ie
IENavigate>ie,{h.url('/links.html')},r
IEClickTag>ie,,,a,ID,pop,k
IEWaitNew>nw
IEWait>nw
IEExtractTagByName>nw,,p,pp,0,t
IEGetURL>nw,u
SOWriteLn>new %d% %k% %nw% %t% %u%
IESetTimeout>1,s
IEWaitNew>nw2
SOWriteLn>none new %nw2%
IESetTimeout>30,s
IEClickTag>ie,,,a,ID,dl,k2
IEWaitFileDownload>report.csv,w
SOWriteLn>download %k2% %w%
IESetTimeout>1,s
IEWaitFileDownload>other.csv,w2
SOWriteLn>not downloaded %w2%
""")
    expect(out, [f"new 0 1 1 popup body {h.url('/popup.html')}", "none new -1", "download 1 0", "not downloaded 1"])
    with open(os.path.join(folder, "report.csv"), "rb") as f:
        expect(f.read() == h.web.download, True, "the whole file is there when the wait returns")


@case
def slow_page_and_time_outs(h):
    out = h.run(f"""
IECreate>ie
IENavigate>ie,{h.url('/form.html')},r
IESetTimeout>1,s
IENavigate>ie,{h.url('/slow.html?s=6')},r
IEWaitDocumentComplete>ie,c1
IEWaitTimeout>ie,1,0,t1
SOWriteLn>slow %r% %c1% %t1%
IESetTimeout>20,s
IEWaitDocumentComplete>ie,c2
IEWaitTimeout>ie,5,0,t2
SOWriteLn>done %c2% %t2%
""")
    expect(out, ["slow 0 0 1", "done 1 0"])


@case
def attached_browser_stays_running(h):
    profile = tempfile.mkdtemp(prefix="attach-profile-", dir=h.work)
    exe = shutil.which("chromium") or shutil.which("google-chrome")
    args = [exe, "--headless=new", "--disable-gpu", "--remote-debugging-port=0", "--user-data-dir=" + profile,
            "--no-first-run", h.url("/table.html")]
    if os.geteuid() == 0:
        args.append("--no-sandbox")
    proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        port_file = os.path.join(profile, "DevToolsActivePort")
        for _ in range(300):
            if os.path.exists(port_file) and open(port_file).read().count("\n") >= 1:
                break
            time.sleep(0.1)
        port = open(port_file).read().split("\n")[0]
        out = h.run("""
IEGetFromURL>table.html,ie
IEWait>ie
IEExtractTag>ie,,p,0,0,t
IECreate>ie2
SOWriteLn>%ie% %t% %ie2%
""", args=[f"/BROWSER_PORT={port}"])
        expect(out, ["0 One 1"])
        time.sleep(0.5)
        expect(proc.poll(), None, "the attached browser still runs")
    finally:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


STOP_WAITS = [
    ("document complete",
     "IESetTimeout>1,s\nIENavigate>ie,{slow},r\nIESetTimeout>120,s\nSOWriteLn>ready\nIEWaitDocumentComplete>ie,c"),
    ("text", "SOWriteLn>ready\nIEWaitForText>ie,,never there,0,120,w"),
    ("new window", "SOWriteLn>ready\nIEWaitNew>nw"),
    ("file download", "SOWriteLn>ready\nIEWaitFileDownload>never.csv,d"),
]


@case
def stop_key_ends_every_wait(h):
    """The stop key (pressed by a second program; only the Windows build has one) ends each wait long
    before its time-out, the script does not go on, and the browser ends with the run."""
    if h.mode == "native":
        print("     (skipped natively: the native build has no stop key)")
        return
    tool = os.path.join(ROOT, "build/win64/corvex_testtool.exe")
    wine = os.environ.get("WINE64", "/usr/lib/wine/wine64")
    for name, waits in STOP_WAITS:
        body = "IESetTimeout>120,s\nIECreate>ie\n" + waits.format(slow=h.url("/slow.html?s=60")) + "\nSOWriteLn>after\n"
        scp, cmd = h.script(body)
        before = profiles()
        out_path = scp + ".out"
        with open(out_path, "wb") as out:
            proc = subprocess.Popen(cmd, cwd=h.work, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.DEVNULL)
        try:
            for _ in range(600):
                if b"ready" in open(out_path, "rb").read():
                    break
                time.sleep(0.1)
            # Pressed again while the run goes on: a press can land before the wait has begun. The
            # waits' own limit is 120 s, far beyond the 40 s given here.
            for _ in range(8):
                time.sleep(0.5)
                subprocess.run([wine, tool, "keys", "stop"], stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
                try:
                    proc.wait(timeout=5)
                    break
                except subprocess.TimeoutExpired:
                    pass
            proc.wait(timeout=1)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        expect(b"after" in open(out_path, "rb").read(), False, f"the line after the {name} wait ran")
        expect(sorted(profiles() - before), [], f"profiles left behind after the {name} wait")


def main():
    mode = sys.argv[1] if len(sys.argv) > 1 else "native"
    only = set(sys.argv[2:])
    work = tempfile.mkdtemp(prefix="corvex-browser-tests-")
    h = Harness(mode, work)
    failed = 0
    try:
        for fn in ALL:
            if only and fn.__name__ not in only:
                continue
            h.web.take()
            t0 = time.time()
            try:
                fn(h)
                print(f"ok   {fn.__name__} ({time.time() - t0:.1f}s)")
            except Exception:
                failed += 1
                print(f"FAIL {fn.__name__}")
                traceback.print_exc()
    finally:
        h.web.shutdown()
        shutil.rmtree(work, ignore_errors=True)
    print(f"browser tests ({mode}): {'all passed' if not failed else f'{failed} failed'}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
