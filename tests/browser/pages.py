"""A local web server for the browser tests: fixture pages, a form target that records what was
posted, a download, a page that answers slowly. Listens on 127.0.0.1 only, on a port it chooses."""
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

FORM = """<html><head><title>Form page</title></head><body>
<form name="f1" action="/post" method="post">
 <input type="text" name="user" value="">
 <input type="password" name="pw">
 <input type="hidden" name="secret" value="h">
 <input type="email" id="mail">
 <input type="number" name="num">
 <input type="date" name="day">
 <textarea name="note"></textarea>
 <select name="one"><option>Red</option><option>Green</option><option>Blue</option></select>
 <select name="many" multiple><option>A</option><option>B</option><option>C</option></select>
 <input type="checkbox" name="agree" value="yes">
 <input type="radio" name="size" value="S"><input type="radio" name="size" value="L">
 <input type="text" name="watched" onchange="document.title='changed:'+this.value">
 <input type="submit" id="go" value="Send">
</form>
<form name="f2" action="/post2" method="post"><input type="text" name="user" value="second"></form>
</body></html>"""

TABLE = """<html><head><title>Tables</title></head><body>
<table id="first"><tr><td>a</td><td>b</td></tr></table>
<table id="t1" class="prices" name="priceTable">
<tr><th>Item</th><th>Note</th></tr>
<tr><td>Pen</td><td>says "hi"</td></tr>
<tr><td>Two<br>lines</td><td>x,y</td></tr>
</table>
<p class="para">One</p><p class="para">Two</p><p>Three</p>
<div id="links"><a href="/post?x=1" title="go1">First link</a> <a href="/post?x=2" id="l2">Second</a></div>
<input type="checkbox" id="cb" name="cb" value="v" checked>
</body></html>"""

FRAMES = """<html><head><title>Frames</title></head><body><p>top text</p>
<iframe name="inner" src="/inner.html" style="position:absolute;left:100px;top:50px;width:400px;height:300px;border:0"></iframe>
</body></html>"""

INNER = """<html><body style="margin:0"><p id="it">inner text</p>
<div style="position:absolute;left:20px;top:30px"><button id="ib" onclick="document.body.insertAdjacentHTML('beforeend','<i>inner clicked</i>')">In</button></div>
<iframe name="deep" src="/deep.html"></iframe></body></html>"""

DEEP = """<html><body><table><tr><td>deep cell</td></tr></table>
<form name="df" action="/post" method="post"><input name="d" value=""></form></body></html>"""

LINKS = """<html><head><title>Links</title></head><body>
<a id="pop" href="/popup.html" target="_blank">New window</a>
<a id="dl" href="/files/report.csv">Download</a>
<button id="later" onclick="setTimeout(function(){document.body.insertAdjacentHTML('beforeend','<p>arrived late</p>')},700)">Later</button>
</body></html>"""

POPUP = """<html><head><title>Popup</title></head><body><p id="pp">popup body</p></body></html>"""


def big_table(rows):
    cells = "".join(f"<tr><td>row {i}</td><td>{i * 7}</td><td>text \"{i}\"</td></tr>" for i in range(rows))
    return f"<html><head><title>Big</title></head><body><table id='big'>{cells}</table></body></html>"


class Handler(BaseHTTPRequestHandler):
    server_version = "fixture"

    def log_message(self, *args):
        pass

    def send_page(self, body, ctype="text/html; charset=utf-8", extra=()):
        data = body.encode("utf-8") if isinstance(body, str) else body
        self.send_response(200)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(data)))
        for k, v in extra:
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        url = urllib.parse.urlparse(self.path)
        q = urllib.parse.parse_qs(url.query)
        pages = {"/form.html": FORM, "/table.html": TABLE, "/frames.html": FRAMES, "/inner.html": INNER,
                 "/deep.html": DEEP, "/links.html": LINKS, "/popup.html": POPUP}
        if url.path in pages:
            return self.send_page(pages[url.path])
        if url.path == "/big.html":
            return self.send_page(big_table(int(q.get("rows", ["1000"])[0])))
        if url.path == "/slow.html":
            # The document arrives at once; its picture holds the load event back.
            s = q.get("s", ["3"])[0]
            return self.send_page(f"<html><head><title>Slow</title></head><body><p>slow start</p>"
                                  f"<img src='/slowimg?s={s}'></body></html>")
        if url.path == "/slowimg":
            time.sleep(float(q.get("s", ["3"])[0]))
            return self.send_page(b"GIF89a\x01\x00\x01\x00\x00\x00\x00;", "image/gif")
        if url.path == "/post":
            self.server.record("GET " + url.query)
            return self.send_page("<html><head><title>Got</title></head><body><p id='got'>got it</p></body></html>")
        if url.path == "/files/report.csv":
            # Sent slowly so that a wait that returned at the start would find the file incomplete.
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Disposition", 'attachment; filename="report.csv"')
            self.send_header("Content-Length", str(len(self.server.download)))
            self.end_headers()
            half = len(self.server.download) // 2
            self.wfile.write(self.server.download[:half])
            self.wfile.flush()
            time.sleep(1.0)
            self.wfile.write(self.server.download[half:])
            return
        self.send_response(404)
        self.end_headers()

    def do_POST(self):
        n = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(n).decode("utf-8")
        self.server.record("POST " + self.path + " " + body)
        self.send_page("<html><head><title>Posted</title></head><body><p id='got'>posted</p></body></html>")


class Pages(ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self):
        super().__init__(("127.0.0.1", 0), Handler)
        self.requests = []
        self.lock = threading.Lock()
        self.download = b"id,name\r\n" + b"".join(b"%d,item %d\r\n" % (i, i) for i in range(20000))
        threading.Thread(target=self.serve_forever, daemon=True).start()

    @property
    def base(self):
        return f"http://127.0.0.1:{self.server_address[1]}"

    def record(self, line):
        with self.lock:
            self.requests.append(line)

    def take(self):
        with self.lock:
            out, self.requests = self.requests, []
        return out
