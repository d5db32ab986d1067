"""The cases: each runs scripts against the servers and checks what both sides saw."""
import os
import re
import stat
import threading
import time

from harness import expect
from servers import FTP_PASSWORD, FTP_USER

ALL = []


def case(fn):
    ALL.append((fn.__name__, fn))
    return fn


def read(path):
    with open(path, "rb") as f:
        return f.read()


# --- FTP ----------------------------------------------------------------------------------------

def ftp_login(h, port, user=FTP_USER, password=FTP_PASSWORD):
    return f"127.0.0.1,{user},{password},{port}"


@case
def ftp_get_mask_into_folder_passive_and_active(h):
    payload = bytes(range(256)) * 4000
    for passive in ("1", "0"):
        h.s.reset_ftp_root({"in/a.txt": b"alpha\n", "in/b.txt": b"beta\n", "in/c.bin": payload,
                            "in/skip.dat": b"no"})
        d = h.folder(f"get-{passive}")
        out = h.run(f"""
Let>FTP_PASSIVE={passive}
FTPGetFile>{ftp_login(h, h.s.ftp_port)},{h.path(d)}\\,in,*.txt,I
SOWriteLn>%FTP_NUMFILES% %FTP_RESULT%
FTPGetFile>{ftp_login(h, h.s.ftp_port)},{h.path(d)}\\copy.bin,/in,c.bin,I
SOWriteLn>%FTP_NUMFILES% %FTP_RESULT%
FTPGetFile>{ftp_login(h, h.s.ftp_port)},{h.path(d)}\\,in,*.none,I
SOWriteLn>%FTP_NUMFILES% %FTP_RESULT%
""")
        expect(out, ["2 Success", "1 Success", "0 No Such File"], f"passive={passive}")
        expect(sorted(os.listdir(d)), ["a.txt", "b.txt", "copy.bin"])
        expect(read(os.path.join(d, "b.txt")), b"beta\n")
        expect(read(os.path.join(d, "copy.bin")) == payload, True, "binary download intact")


@case
def ftp_get_reports_first_failure_and_counts_transfers(h):
    h.s.reset_ftp_root({"a.txt": b"1", "b.txt": b"2", "c.txt": b"3"})
    os.chmod(os.path.join(h.s.ftp_root, "b.txt"), 0)
    d = h.folder("firstfail")
    with open(os.path.join(d, "b.txt"), "wb") as f:
        f.write(b"kept")
    out = h.run(f"""
Let>FTP_PASSIVE=1
FTPGetFile>{ftp_login(h, h.s.ftp_port)},{h.path(d)},,*.txt,I
SOWriteLn>%FTP_NUMFILES%|%FTP_RESULT%
""")
    expect(out[0].split("|")[0], "2")
    expect(out[0].split("|")[1].startswith("550-"), True, out[0])
    expect(read(os.path.join(d, "b.txt")), b"kept", "a failed download keeps the local file")


@case
def ftp_put_listing_and_actions(h):
    h.s.reset_ftp_root({"up/old.txt": b"x", "gone.txt": b"bye"})
    d = h.folder("put")
    blob = os.urandom(300000)
    for name, data in (("one.txt", b"first\r\n"), ("two.txt", b"second\r\n"), ("blob.bin", blob)):
        with open(os.path.join(d, name), "wb") as f:
            f.write(data)
    listing = os.path.join(d, "names.lst")
    raw = os.path.join(d, "raw.lst")
    login = ftp_login(h, h.s.ftp_port)
    out = h.run(f"""
Let>FTP_PASSIVE=1
FTPPutFile>{login},{h.path(d)}\\*.txt,up,,I
SOWriteLn>put %FTP_NUMFILES% %FTP_RESULT%
FTPPutFile>{login},{h.path(d)}\\blob.bin,up,renamed.bin,I
SOWriteLn>put %FTP_NUMFILES% %FTP_RESULT%
FTPGetDirList>{login},{h.path(listing)},up,*.txt,N
SOWriteLn>list %FTP_RESULT%
FTPGetDirList>{login},{h.path(raw)},up,,D
FTPMakeDir>{login},/made
SOWriteLn>mkd %FTP_RESULT%
FTPRenameFile>{login},up/one.txt,made/moved.txt
SOWriteLn>ren %FTP_RESULT%
FTPDelFile>{login},gone.txt
SOWriteLn>del %FTP_RESULT%
FTPDelFile>{login},gone.txt
SOWriteLn>del %FTP_RESULT%
FTPRemoveDir>{login},up
SOWriteLn>rmd %FTP_RESULT%
""")
    expect(out[:6], ["put 2 Success", "put 1 Success", "list Success", "mkd Success", "ren Success",
                     "del Success"])
    expect(out[6].startswith("del 550-"), True, out[6])
    expect(out[7].startswith("rmd 550-"), True, out[7])  # not empty
    root = h.s.ftp_root
    expect(read(os.path.join(root, "up/two.txt")), b"second\r\n")
    expect(read(os.path.join(root, "up/renamed.bin")) == blob, True, "binary upload intact")
    expect(read(os.path.join(root, "made/moved.txt")), b"first\r\n")
    expect(os.path.exists(os.path.join(root, "gone.txt")), False)
    expect(sorted(read(listing).decode().split("\r\n")), ["", "old.txt", "one.txt", "two.txt"])
    expect(b"renamed.bin" in read(raw) and b"-rw" in read(raw), True, "raw LIST lines")


@case
def ftp_failures(h):
    d = h.folder("fail")
    closed = h.s.ftp_port + 0
    import socket
    with socket.socket() as sck:
        sck.bind(("127.0.0.1", 0))
        closed = sck.getsockname()[1]
    out = h.run(f"""
Let>FTP_PASSIVE=1
FTPGetFile>{ftp_login(h, h.s.ftp_port, password="wrong")},{h.path(d)}\\x,,x.txt,I
SOWriteLn>%FTP_NUMFILES%|%FTP_RESULT%
FTPDelFile>{ftp_login(h, closed)},x.txt
SOWriteLn>%FTP_RESULT%
""")
    expect(out[0], "0|530-Login incorrect.")
    expect(out[1].startswith("0-") and "onnect" in out[1], True, out[1])


@case
def ftp_tls_explicit_and_implicit(h):
    # The data connections are where TLS differs: the server sends the first data right behind its last
    # handshake message (a 6-byte file comes in the same read as the handshake's end), which the client
    # must keep rather than lose with the handshake. Both TLS versions, both ways in, a small and a
    # many-record download, a listing and an upload.
    big = os.urandom(200000)
    h.s.reset_ftp_root({"secret.txt": b"tls data", "big.bin": big, "in/a.txt": b"a", "in/b.txt": b"b"})
    d = h.folder("ftps")
    with open(os.path.join(d, "up.bin"), "wb") as f:
        f.write(big[:70000])
    rows = [("2", h.s.ftps_port, h.s.ca, "", "Success"), ("1", h.s.ftpsi_port, h.s.ca, "", "Success"),
            ("3", h.s.ftps_port, h.s.ca, "12", "Success"), ("1", h.s.ftpsi_port, h.s.ca, "12", "Success"),
            ("2", h.s.ftps_port, h.s.other_ca, "", "fail"), ("1", h.s.ftpsi_port, h.s.other_ca, "", "fail")]
    for i, (mode, port, ca, ver, want) in enumerate(rows):
        out = h.run(f"""
Let>FTP_PASSIVE=1
Let>FTP_TIMEOUT=10
Let>FTP_USETLS={mode}
Let>TLS_VER={ver}
Let>SSL_ROOT_CERT={h.path(ca)}
FTPGetFile>{ftp_login(h, port).replace("127.0.0.1", "localhost")},{h.path(d)}\\got{i}.txt,,secret.txt,I
SOWriteLn>%FTP_RESULT%
""")
        if want == "Success":
            expect(out, ["Success"], f"row {i}")
            expect(read(os.path.join(d, f"got{i}.txt")), b"tls data")
        else:
            expect(out[0] != "Success" and not os.path.exists(os.path.join(d, f"got{i}.txt")), True,
                   f"row {i}: {out}")
    for ver in ("", "12"):
        login = ftp_login(h, h.s.ftps_port).replace("127.0.0.1", "localhost")
        out = h.run(f"""
Let>FTP_PASSIVE=1
Let>FTP_TIMEOUT=10
Let>FTP_USETLS=2
Let>TLS_VER={ver}
Let>SSL_ROOT_CERT={h.path(h.s.ca)}
FTPGetFile>{login},{h.path(d)}\\big{ver}.bin,,big.bin,I
SOWriteLn>%FTP_RESULT%
FTPGetDirList>{login},{h.path(d)}\\names{ver}.lst,in,*.txt,N
SOWriteLn>%FTP_RESULT%
FTPPutFile>{login},{h.path(d)}\\up.bin,in,up{ver}.bin,I
SOWriteLn>%FTP_RESULT%
""")
        expect(out, ["Success"] * 3, f"TLS_VER={ver!r}")
        expect(read(os.path.join(d, f"big{ver}.bin")) == big, True, "many-record download intact")
        expect(sorted(read(os.path.join(d, f"names{ver}.lst")).decode().split("\r\n")), ["", "a.txt", "b.txt"])
        expect(read(os.path.join(h.s.ftp_root, f"in/up{ver}.bin")) == big[:70000], True, "upload intact")
    # The TLS-only server refuses a login without TLS.
    out = h.run(f"""
Let>FTP_PASSIVE=1
FTPGetFile>{ftp_login(h, h.s.ftps_port)},{h.path(d)}\\plain.txt,,secret.txt,I
SOWriteLn>%FTP_RESULT%
""")
    expect(out[0].startswith("530-"), True, out)


@case
def ftp_status_window(h):
    # The window is watched from a second runtime while a slowly served download runs: shown at 2,2 with
    # the received byte count, gone when the command returns; FTP_STATUS=0 shows none.
    if h.mode == "native":  # natively progress goes to standard error, not to a window
        return
    if not hasattr(h.s, "slow_ftp_port"):
        h.s.slow_ftp_port = h.s.start_vsftpd("slow", None, ["local_max_rate=100000"])
    h.s.reset_ftp_root({"slow.bin": os.urandom(800000)})
    d = h.folder("status")
    watch = """
Let>WW_TIMEOUT=LIMIT
WaitWindowOpen>FTP Status
SOWriteLn>open %WW_RESULT%
If>WW_RESULT=TRUE
GetWindowPos>FTP Status,x,y
SOWriteLn>at %x%,%y%
Wait>1
GetControlText>FTP Status,Static,1,text
SOWriteLn>text %text%
Wait>1
GetControlText>FTP Status,Static,1,text
SOWriteLn>text %text%
Wait>1
GetControlText>FTP Status,Static,1,text
SOWriteLn>text %text%
WaitWindowClosed>FTP Status
SOWriteLn>closed %WW_RESULT%
EndIf
"""
    for status, want_window in (("1", True), ("0", False)):
        seen = []
        script = watch.replace("LIMIT", "30" if want_window else "4")
        watcher = threading.Thread(target=lambda: seen.extend(h.run(script, 90)))
        watcher.start()
        time.sleep(2)  # the watcher is waiting before the transfer starts
        out = h.run(f"""
Let>FTP_PASSIVE=1
Let>FTP_STATUS={status}
FTPGetFile>{ftp_login(h, h.s.slow_ftp_port)},{h.path(d)}\\slow{status}.bin,,slow.bin,I
SOWriteLn>%FTP_RESULT%
""", 90)
        watcher.join()
        expect(out, ["Success"], f"FTP_STATUS={status}")
        if not want_window:
            expect(seen[:1], ["open FALSE"], "no window with FTP_STATUS=0")
            continue
        expect(seen[:2], ["open TRUE", "at 2,2"], "shown at 2,2")
        # Three samples a second apart: the received count as it grows.
        counts = [re.fullmatch(r"text Receiving (\d+) bytes", line) for line in seen[2:5]]
        counts = [int(m.group(1)) for m in counts if m]
        expect(len(counts) == 3 and counts == sorted(counts) and 0 < counts[-1] < 800000, True,
               f"progress text while receiving: {seen}")
        expect(seen[5:], ["closed TRUE"], "gone after the transfer")


# --- HTTP ---------------------------------------------------------------------------------------

def base(h):
    return f"http://127.0.0.1:{h.s.http_port}"


@case
def http_get_texts(h):
    d = h.folder("http")
    f = os.path.join(d, "saved.txt")
    import socket
    with socket.socket() as sck:
        sck.bind(("127.0.0.1", 0))
        closed = sck.getsockname()[1]
    out = h.run(f"""
HTTPRequest>{base(h)}/hello.txt,,GET,,R
SOWriteLn>[%R%]
HTTPRequest>{base(h)}/latin,,GET,,R
SOWriteLn>[%R%]
Let>R=unchanged
HTTPRequest>{base(h)}/hello.txt,{h.path(f)},GET,,R
SOWriteLn>%R%
HTTPRequest>{base(h)}/missing.txt,,GET,,R
SOWriteLn>%R%
HTTPRequest>{base(h)}/fail,,GET,,R
SOWriteLn>%R%
HTTPRequest>http://127.0.0.1:{closed}/,,GET,,R
SOWriteLn>%R%
Let>R=kept
HTTPRequest>,,GET,,R
SOWriteLn>%R%
""")
    expect(out, ["[Hello, wörld", "]", "[café", "]", "unchanged", "404 HTTP/1.1 404 Not Found",
                 "500 HTTP/1.1 500 Internal Server Error", "404 Error connecting to host", "kept"])
    expect(read(f), "Hello, wörld\n".encode())


@case
def http_login_and_redirects(h):
    port = h.s.http_port
    before = len(h.s.echo.requests)
    out = h.run(f"""
HTTPRequest>http://alice:secret@127.0.0.1:{port}/private/hello.txt,,GET,,R
SOWriteLn>%R%
HTTPRequest>http://alice:wrong@127.0.0.1:{port}/private/hello.txt,,GET,,R
SOWriteLn>%R%
HTTPRequest>{base(h)}/moved,,GET,,R
SOWriteLn>%R%
Let>HTTP_REDIRECTS=0
HTTPRequest>{base(h)}/moved,,GET,,R
SOWriteLn>%R%
Let>HTTP_REDIRECTS=1
HTTPRequest>http://alice:secret@127.0.0.1:{port}/away,,GET,,R
SOWriteLn>%R%
""")
    expect(out, ["Hello, wörld", "", "401 HTTP/1.1 401 Unauthorized", "Hello, wörld", "", "302 HTTP/1.1 302 Moved Temporarily",
                 "GET /echo/away 0"])
    seen = h.s.echo.requests[before:]
    expect(len(seen), 1)
    expect("Authorization" in seen[0]["headers"], False, "login sent to another host on a redirect")


@case
def http_post_put_delete(h):
    d = h.folder("post")
    up = os.path.join(d, "photo.png")
    with open(up, "wb") as f:
        f.write(b"\x89PNG fake")
    before = len(h.s.echo.requests)
    out = h.run(f"""
HTTPRequest>{base(h)}/echo/form,,POST,a=1&b=two words,R
SOWriteLn>%R%
Let>HTTP_POSTFILES=pic={h.path(up)}&none={h.path(d)}\\missing.png
Let>HTTP_USERAGENT=CorvexTest/1
HTTPRequest>{base(h)}/echo/multi,,POST,name=x&k=v,R
SOWriteLn>%R%
HTTPRequest>{base(h)}/dav/put.txt,,PUT,put body,R
SOWriteLn>[%R%]
HTTPRequest>{base(h)}/dav/put.txt,,DELETE,,R
SOWriteLn>[%R%]
""")
    expect(out, ["POST /echo/form 15", out[1], "[]", "[]"])
    form, multi = h.s.echo.requests[before:before + 2]
    expect(form["body"], b"a=1&b=two words")
    expect(form["headers"]["Content-Type"], "application/x-www-form-urlencoded")
    expect(multi["headers"]["User-Agent"], "CorvexTest/1")
    ct = multi["headers"]["Content-Type"]
    expect(ct.startswith("multipart/form-data; boundary="), True, ct)
    body = multi["body"]
    for piece in (b'name="name"\r\n\r\nx\r\n', b'name="k"\r\n\r\nv\r\n',
                  b'name="pic"; filename="photo.png"\r\nContent-Type: image/png\r\n\r\n\x89PNG fake\r\n'):
        expect(piece in body, True, f"{piece!r} in multipart body")
    expect(b"missing.png" in body, False, "a missing file is skipped")
    expect(os.path.exists(os.path.join(h.s.www, "dav/put.txt")), False, "DELETE removed the file")


@case
def http_put_sends_its_body(h):
    h.run(f"HTTPRequest>{base(h)}/dav/kept.txt,,PUT,the body,R")
    expect(read(os.path.join(h.s.www, "dav/kept.txt")), b"the body")


@case
def https_certificates(h):
    url = f"https://localhost:{h.s.https_port}/hello.txt"
    rows = [(h.s.ca, "", "Hello, wörld"), (h.s.other_ca, "", "404 Error connecting to host"),
            (h.s.other_ca, "0", "Hello, wörld")]
    for ca, verify, want in rows:
        script = f"Let>SSL_ROOT_CERT={h.path(ca)}\n"
        if verify:
            script += f"Let>SSL_VERIFY={verify}\n"
        out = h.run(script + f"HTTPRequest>{url},,GET,,R\nSOWriteLn>%R%")
        expect(out[0], want, f"ca={os.path.basename(ca)} verify={verify!r}")
    # The certificate names localhost and 127.0.0.1, not this name.
    out = h.run(h.tls_vars() + f"Let>HTTP_SSL=1\nHTTPRequest>http://127.0.0.2:{h.s.https_port}/hello.txt,,GET,,R\n"
                "SOWriteLn>%R%")
    expect(out, ["404 Error connecting to host"], "host name mismatch")


@case
def tls_versions(h):
    # Servers pinned to one version.
    rows = [("-tls1_2", "12", True), ("-tls1_2", "", True), ("-tls1_3", "12", False)]
    for flag, ver, ok in rows:
        port, proc = h.s.start_tls_server(flag)
        try:
            script = h.tls_vars() + (f"Let>TLS_VER={ver}\n" if ver else "")
            out = h.run(script + f"HTTPRequest>https://localhost:{port}/hello.txt,,GET,,R\nSOWriteLn>%R%")
            expect(out[0] != "404 Error connecting to host", ok, f"server {flag}, TLS_VER={ver!r}: {out[:1]}")
        finally:
            proc.terminate()
            proc.wait()


# --- SMTP ---------------------------------------------------------------------------------------

def mail_parse(data):
    import email
    import email.policy
    return email.message_from_bytes(data, policy=email.policy.default)


@case
def smtp_starttls_auth_message_whole(h):
    from servers import SMTP_PASSWORD, SMTP_USER
    d = h.folder("smtp")
    for name, data in (("report.txt", b"line one\r\n"), ("data.bin", bytes(range(256)))):
        with open(os.path.join(d, name), "wb") as f:
            f.write(data)
    h.s.mail.messages.clear()
    out = h.run(h.tls_vars() + f"""
Let>SMTP_PORT={h.s.smtp_port}
Let>SMTP_AUTH=1
Let>SMTP_USERID={SMTP_USER}
Let>SMTP_PASSWORD={SMTP_PASSWORD}
Let>SMTP_CCLIST=cc1@example.org;Carl <cc2@example.org>
Let>SMTP_BCCLIST=hidden@example.org
SMTPSendMail>to1@example.org;to2@example.org,localhost,me@example.org,,Grüße aus Köln,Body ünïcode line,{h.path(d)}\\report.txt;{h.path(d)}\\missing.txt;{h.path(d)}\\data.bin
SOWriteLn>%SMTP_RESULT%
""")
    expect(out, ["250 Message accepted"])
    expect(len(h.s.mail.messages), 1)
    m = h.s.mail.messages[0]
    expect((m["tls"], bool(m["auth"])), (True, True), "STARTTLS before AUTH")
    expect(m["from"], "me@example.org")
    expect(sorted(m["rcpt"]), ["cc1@example.org", "cc2@example.org", "hidden@example.org", "to1@example.org",
                               "to2@example.org"])
    msg = mail_parse(m["data"])
    expect(str(msg["From"]), "Tarvane User <me@example.org>")
    expect(str(msg["Subject"]), "Grüße aus Köln")
    expect(str(msg["X-Mailer"]), "Corvex 14.3.11")
    expect(str(msg["Cc"]), "cc1@example.org, cc2@example.org")
    expect(msg["Bcc"], None, "no Bcc header")
    expect(b"hidden@example.org" in m["data"], False, "blind copies stay out of the message")
    parts = list(msg.iter_parts())
    expect(parts[0].get_content().rstrip("\r\n"), "Body ünïcode line")
    names = [(p.get_filename(), p.get_payload(decode=True)) for p in parts[1:]]
    expect(names, [("report.txt", b"line one\r\n"), ("data.bin", bytes(range(256)))])


@case
def smtp_failures_and_clear_passwords(h):
    from servers import SMTP_PASSWORD, SMTP_USER
    import socket
    with socket.socket() as sck:
        sck.bind(("127.0.0.1", 0))
        closed = sck.getsockname()[1]
    h.s.mail.messages.clear()
    login = f"Let>SMTP_AUTH=1\nLet>SMTP_USERID={SMTP_USER}\n"
    out = h.run(h.tls_vars() + login + f"""
Let>SMTP_PASSWORD=wrong
Let>SMTP_PORT={h.s.smtp_port}
SMTPSendMail>a@example.org,localhost,me@example.org,Me,s,b,
SOWriteLn>%SMTP_RESULT%""")
    expect(out[0].startswith("535 "), True, out)
    out = h.run(h.tls_vars() + login + f"""
Let>SMTP_PORT={closed}
SMTPSendMail>a@example.org,127.0.0.1,me@example.org,Me,s,b,
SOWriteLn>%SMTP_RESULT%
Let>SMTP_PASSWORD={SMTP_PASSWORD}
Let>SMTP_PORT={h.s.smtps_port}
Let>SMTP_SSL=1
Let>SMTP_HTMLBODY=1
SMTPSendMail>a@example.org,localhost,me@example.org,Me,implicit,<b>bold</b>,
SOWriteLn>%SMTP_RESULT%
""")
    expect(out, ["Unable to connect to server", "250 Message accepted"])
    msg = mail_parse(h.s.mail.messages[-1]["data"])
    expect(msg.get_body(("html",)).get_content().strip(), "<b>bold</b>")
    # A server without TLS does not get a password; the mail is not sent.
    out = h.run(h.tls_vars() + login + f"""
Let>SMTP_PASSWORD={SMTP_PASSWORD}
Let>SMTP_PORT={h.s.smtp_plain_port}
Let>IGNOREERRORS=1
SMTPSendMail>a@example.org,127.0.0.1,me@example.org,Me,s,b,
SOWriteLn>[%SMTP_RESULT%]
""")
    expect(out, ["[]"])
    expect(len(h.s.mail.messages), 1)
    # Without a login and asked for no TLS, the plain server takes the mail.
    out = h.run(f"""
Let>SMTP_PORT={h.s.smtp_plain_port}
Let>SMTP_USETLS=0
SMTPSendMail>a@example.org,127.0.0.1,me@example.org,Me,plain,b,
SOWriteLn>%SMTP_RESULT%
""")
    expect(out, ["250 Message accepted"])
    expect(h.s.mail.messages[-1]["tls"], False)


# --- POP3 ---------------------------------------------------------------------------------------

MAIL_PLAIN = (b"From: a@example.org\r\nTo: tester@example.org\r\nSubject: first\r\n\r\n"
              b"Just text.\r\n")
MAIL_PARTS = b"""From: b@example.org\r
To: tester@example.org\r
Subject: =?UTF-8?B?R3LDvMOfZQ==?=\r
MIME-Version: 1.0\r
Content-Type: multipart/mixed; boundary="XX"\r
\r
--XX\r
Content-Type: text/plain; charset=utf-8\r
Content-Transfer-Encoding: quoted-printable\r
\r
Caf=C3=A9 au lait, a long line that is soft-=\r
broken.\r
--XX\r
Content-Type: application/octet-stream\r
Content-Disposition: attachment; filename="=?UTF-8?Q?r=C3=A9sum=C3=A9.bin?="\r
Content-Transfer-Encoding: base64\r
\r
AAECAwQ=\r
--XX\r
Content-Type: text/plain\r
Content-Disposition: attachment; filename="../../evil.txt"\r
\r
not outside\r
--XX--\r
"""


def pop3_vars(h, port=None, tls=True):
    from servers import POP3_PASSWORD, POP3_USER
    return (h.tls_vars() + f"Let>POP3_PORT={port or h.s.pop3_port}\n", POP3_USER, POP3_PASSWORD)


@case
def pop3_retrieve_save_and_delete(h):
    from servers import mailbox_count, seed_mailbox
    for ssl in ("0", "1"):
        seed_mailbox(h.s, [MAIL_PLAIN, MAIL_PARTS])
        d = h.folder(f"pop3-{ssl}")
        port = h.s.pop3s_port if ssl == "1" else h.s.pop3_port
        pre, user, password = pop3_vars(h, port)
        out = h.run(pre + f"""
Let>POP3_SSL={ssl}
Let>POP3_DELETE=1
RetrievePOP3>localhost,{user},{password},{h.path(d)}
SOWriteLn>%POP3_MSGFILES%
SOWriteLn>%POP3_RESULT%
""")
        expect(out[0], f"{h.path(d)}\\MSG2.TXT;{h.path(d)}\\MSG1.TXT" if h.mode != "native"
               else f"{d}\\MSG2.TXT;{d}\\MSG1.TXT", f"ssl={ssl}")
        expect(out[1].startswith("+OK"), True, out)
        expect(sorted(os.listdir(d)), ["MSG1.TXT", "MSG1_BODY1.TXT", "MSG2.TXT", "MSG2_BODY1.TXT", "MSG2_evil.txt",
                                       "MSG2_résumé.bin"])
        expect(read(os.path.join(d, "MSG1.TXT")), MAIL_PLAIN)
        expect(read(os.path.join(d, "MSG2_résumé.bin")), b"\0\1\2\3\4")
        expect(read(os.path.join(d, "MSG2_BODY1.TXT")).decode("utf-8-sig"),
               "Café au lait, a long line that is soft-broken.")
        expect(mailbox_count(h.s), 0, "both messages deleted after saving")


@case
def pop3_failing_save_keeps_message_and_bad_login(h):
    from servers import mailbox_count, seed_mailbox
    seed_mailbox(h.s, [MAIL_PLAIN, MAIL_PARTS])
    d = h.folder("pop3-fail")
    os.makedirs(os.path.join(d, "MSG2_BODY1.TXT"))  # the second message cannot be saved whole
    pre, user, password = pop3_vars(h)
    out = h.run(pre + f"""
Let>POP3_DELETE=1
RetrievePOP3>localhost,{user},{password},{h.path(d)}
SOWriteLn>%POP3_MSGFILES%
RetrievePOP3>localhost,{user},wrong,{h.path(d)}
SOWriteLn>[%POP3_MSGFILES%] %POP3_RESULT%
RetrievePOP3>localhost,{user},{password},{h.path(d)}\\nothere
SOWriteLn>%POP3_RESULT%
""")
    expect(out[0].endswith("MSG1.TXT"), True, out)
    expect(out[1].startswith("[] -ERR"), True, out)
    expect(out[2], "Err: Output Directory Does Not Exist")
    expect(mailbox_count(h.s), 1, "the message that could not be saved stays on the server")


# --- telnet -------------------------------------------------------------------------------------

@case
def telnet_session(h):
    import socket
    with socket.socket() as sck:
        sck.bind(("127.0.0.1", 0))
        closed = sck.getsockname()[1]
    out = h.run(f"""
TelnetConnect>127.0.0.1,{h.s.telnet.port},T
SOWriteLn>handle %T%
TelnetWaitFor>T,login: ,5,R
SOWriteLn>before [%R%]
TelnetSend>T,alice%CRLF%
TelnetWaitFor>T,$ ,5,R
SOWriteLn>after [%R%]
TelnetSend>T,slow%CRLF%
TelnetWaitFor>T,done,1,R
SOWriteLn>short %R%
TelnetWaitFor>T,done,5,R
SOWriteLn>long [%R%]
SOWriteLn>log [%TELNET_SESSIONLOG%]
TCL>T
SOWriteLn>cleared [%TELNET_SESSIONLOG%]
TelnetSend>T,bye%CRLF%
TelnetWaitFor>T,never,5,R
SOWriteLn>closed %R%
TelnetClose>T
TelnetConnect>127.0.0.1,{closed},U
SOWriteLn>refused %U%
TelnetSend>7,ignored%CRLF%
""".replace("%CRLF%", "%CRLF%"))
    expect(out, ["handle 1", "before [Welcome", "]", "after [Hello alice", "]", "short TIMEOUT", "long []",
                 "log [Welcome", "login: Hello alice", "$ done", "$ ]", "cleared []", "closed TIMEOUT", "refused 0"])
    expect(h.s.telnet.terminal_types[-1:], ["dumb"])
    expect(h.s.telnet.received[-3:], [b"alice", b"slow", b"bye"])


# --- silent servers, the online check, proxies ---------------------------------

class SilentServer:
    """Takes connections and never says a word: a mail server that hangs."""

    def __init__(self):
        import socket
        import threading
        self.sock = socket.socket()
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(8)
        self.port = self.sock.getsockname()[1]
        self.held = []
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        try:
            while True:
                self.held.append(self.sock.accept()[0])
        except OSError:
            pass

    def close(self):
        for c in self.held:
            c.close()
        self.sock.close()


@case
def mail_servers_that_never_answer_time_out(h):
    import time
    silent = SilentServer()
    try:
        started = time.time()
        out = h.run(f"""
Let>IGNOREERRORS=1
Let>SMTP_USETLS=0
Let>SMTP_PORT={silent.port}
Let>SMTP_TIMEOUT=3
SMTPSendMail>a@example.org,127.0.0.1,me@example.org,Me,s,b,
SOWriteLn>smtp [%SMTP_RESULT%] %LAST_ERROR%
Let>POP3_USETLS=0
Let>POP3_PORT={silent.port}
Let>POP3_TIMEOUT=3
GetMail>127.0.0.1,user,pass,{h.path(h.folder("silent"))},msgs
SOWriteLn>pop3 %POP3_RESULT%
""", timeout=90)
        elapsed = time.time() - started
    finally:
        silent.close()
    expect(len(out), 2, out)
    # A server that never greets counts as one that cannot be reached.
    expect(out[0], "smtp [Unable to connect to server] %LAST_ERROR%")
    expect(out[1].startswith("pop3 ") and out[1] != "pop3 Success", True, out[1])
    expect(elapsed < 60, True, f"both waits ended on their time-outs ({elapsed:.0f} s)")


@case
def online_check_follows_the_system(h):
    out = h.run("IsConnectedToInternet>on\nSOWriteLn>%on%")
    if h.mode == "native":
        up = False
        for name in os.listdir("/sys/class/net"):
            try:
                flags = int(open(f"/sys/class/net/{name}/flags").read(), 16)
                carrier = open(f"/sys/class/net/{name}/carrier").read().strip() == "1"
            except OSError:
                continue
            up = up or (flags & 0x1 and not flags & 0x8 and carrier)
        expect(out, ["True" if up else "False"])
    else:
        expect(out[0] in ("True", "False"), True, out)


@case
def http_through_a_proxy_with_and_without_login(h):
    import base64
    before = len(h.s.echo.requests)
    out = h.run(f"""
HTTPRequest>http://far.example.invalid/page?q=1,,GET,,R,127.0.0.1,{h.s.echo.port},puser,p@ss
SOWriteLn>%R%
HTTPRequest>http://far.example.invalid/open,,GET,,R,127.0.0.1,{h.s.echo.port},,
SOWriteLn>%R%
""")
    # The proxy gets the whole address, and the login only when one is given.
    expect(out, ["GET http://far.example.invalid/page?q=1 0", "GET http://far.example.invalid/open 0"])
    seen = h.s.echo.requests[before:]
    expect(seen[0]["headers"].get("Proxy-Authorization"), "Basic " + base64.b64encode(b"puser:p@ss").decode())
    expect("Proxy-Authorization" in seen[1]["headers"], False)
