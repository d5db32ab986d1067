"""Real servers for the internet-transfer tests, on 127.0.0.1 only, each on a port free at run time,
each stopped by its own process id. A test certificate authority made here signs the server's
certificate; the scripts trust it through SSL_ROOT_CERT."""
import http.server
import os
import pwd
import shutil
import socket
import subprocess
import threading
import time

FTP_USER = "corvexftp"
FTP_PASSWORD = "ftp-Pa55"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_port(port, proc=None, timeout=10.0):
    end = time.time() + timeout
    while time.time() < end:
        if proc is not None and proc.poll() is not None:
            raise RuntimeError(f"server on port {port} ended: {proc.args}")
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=0.5):
                return
        except OSError:
            time.sleep(0.05)
    raise RuntimeError(f"nothing listens on port {port}")


def run(*args, **kw):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kw)


class Servers:
    def __init__(self, work):
        self.work = work
        self.procs = []
        os.makedirs(work, exist_ok=True)

    def stop(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        self.procs = []

    def spawn(self, args, port=None, **kw):
        p = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kw)
        self.procs.append(p)
        if port:
            wait_port(port, p)
        return p

    # --- certificates -------------------------------------------------------------------------
    def make_ca(self):
        d = os.path.join(self.work, "pki")
        os.makedirs(d, exist_ok=True)
        self.ca = os.path.join(d, "ca.pem")
        self.cert = os.path.join(d, "server.pem")
        self.key = os.path.join(d, "server.key")
        self.other_ca = os.path.join(d, "other-ca.pem")
        cakey = os.path.join(d, "ca.key")
        run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", cakey, "-out", self.ca,
            "-days", "2", "-subj", "/CN=Corvex Test CA")
        run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", os.path.join(d, "o.key"),
            "-out", self.other_ca, "-days", "2", "-subj", "/CN=Other Test CA")
        csr = os.path.join(d, "server.csr")
        run("openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", self.key, "-out", csr,
            "-subj", "/CN=localhost")
        ext = os.path.join(d, "ext.cnf")
        with open(ext, "w") as f:
            f.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n")
        run("openssl", "x509", "-req", "-in", csr, "-CA", self.ca, "-CAkey", cakey, "-CAcreateserial",
            "-out", self.cert, "-days", "2", "-extfile", ext)
        os.chmod(self.key, 0o644)

    # --- FTP ----------------------------------------------------------------------------------
    def ensure_ftp_user(self):
        try:
            pwd.getpwnam(FTP_USER)
        except KeyError:
            run("useradd", "--system", "--no-create-home", "--shell", "/bin/sh", FTP_USER)
        subprocess.run(["chpasswd"], input=f"{FTP_USER}:{FTP_PASSWORD}\n", text=True, check=True)

    def start_vsftpd(self, name, tls, extra=()):
        """tls: None, 'explicit' or 'implicit'; extra: more configuration lines."""
        port = free_port()
        conf = os.path.join(self.work, f"vsftpd-{name}.conf")
        lines = [
            "listen=YES", "listen_ipv6=NO", "listen_address=127.0.0.1", f"listen_port={port}",
            "background=NO", "anonymous_enable=NO", "local_enable=YES", "write_enable=YES",
            f"local_root={self.ftp_root}", "chroot_local_user=YES", "allow_writeable_chroot=YES",
            "local_umask=022", "seccomp_sandbox=NO", "pasv_enable=YES", "pasv_address=127.0.0.1",
            "port_enable=YES", "connect_from_port_20=NO", "ascii_download_enable=YES",
            "ascii_upload_enable=YES", "pam_service_name=vsftpd", "secure_chroot_dir=/var/run/vsftpd/empty",
            "xferlog_enable=NO", "max_per_ip=0", "max_clients=0", "delay_failed_login=0",
        ]
        if tls:
            lines += ["ssl_enable=YES", f"rsa_cert_file={self.cert}", f"rsa_private_key_file={self.key}",
                      "force_local_logins_ssl=YES", "force_local_data_ssl=YES", "require_ssl_reuse=NO",
                      "ssl_tlsv1=YES", "ssl_sslv2=NO", "ssl_sslv3=NO", "ssl_ciphers=HIGH"]
            if tls == "implicit":
                lines.append("implicit_ssl=YES")
        lines += extra
        with open(conf, "w") as f:
            f.write("\n".join(lines) + "\n")
        os.makedirs("/var/run/vsftpd/empty", exist_ok=True)
        self.spawn(["vsftpd", conf], port)
        return port

    def start_ftp(self):
        self.ensure_ftp_user()
        self.ftp_root = os.path.join(self.work, "ftproot")
        os.makedirs(self.ftp_root, exist_ok=True)
        uid = pwd.getpwnam(FTP_USER).pw_uid
        os.chown(self.ftp_root, uid, -1)
        # vsftpd enters the user's home before its local_root.
        run("usermod", "-d", self.ftp_root, FTP_USER)
        self.ftp_port = self.start_vsftpd("plain", None)
        self.ftps_port = self.start_vsftpd("explicit", "explicit")
        self.ftpsi_port = self.start_vsftpd("implicit", "implicit")

    def reset_ftp_root(self, files):
        uid = pwd.getpwnam(FTP_USER).pw_uid
        for entry in os.listdir(self.ftp_root):
            p = os.path.join(self.ftp_root, entry)
            shutil.rmtree(p) if os.path.isdir(p) else os.remove(p)
        for rel, data in files.items():
            p = os.path.join(self.ftp_root, rel)
            os.makedirs(os.path.dirname(p), exist_ok=True)
            with open(p, "wb") as f:
                f.write(data)
        for dirpath, dirs, names in os.walk(self.ftp_root):
            for n in dirs + names:
                os.chown(os.path.join(dirpath, n), uid, -1)

    # --- HTTP ---------------------------------------------------------------------------------
    def start_http(self):
        self.www = os.path.join(self.work, "www")
        os.makedirs(os.path.join(self.www, "dav"), exist_ok=True)
        os.chmod(os.path.join(self.www, "dav"), 0o777)
        with open(os.path.join(self.www, "hello.txt"), "wb") as f:
            f.write("Hello, wörld\n".encode("utf-8"))
        with open(os.path.join(self.www, "latin.txt"), "wb") as f:
            f.write("caf\xe9\n".encode("latin-1"))
        pw = subprocess.run(["openssl", "passwd", "-apr1", "secret"], capture_output=True, text=True,
                            check=True).stdout.strip()
        with open(os.path.join(self.work, "htpasswd"), "w") as f:
            f.write(f"alice:{pw}\n")
        self.echo = EchoServer()
        self.http_port = free_port()
        self.https_port = free_port()
        self.http2_port = free_port()
        conf = os.path.join(self.work, "nginx.conf")
        logs = os.path.join(self.work, "nginx-logs")
        os.makedirs(logs, exist_ok=True)
        with open(conf, "w") as f:
            f.write(NGINX_CONF.format(work=self.work, www=self.www, logs=logs, http=self.http_port,
                                      https=self.https_port, http2=self.http2_port,
                                      cert=self.cert, key=self.key,
                                      echo=self.echo.port))
        self.spawn(["nginx", "-c", conf, "-g", "daemon off; master_process off;"], self.http_port)
        wait_port(self.https_port)

    # --- TLS version server ---------------------------------------------------------------------
    def start_tls_server(self, version_flag):
        port = free_port()
        p = self.spawn(["openssl", "s_server", "-accept", f"127.0.0.1:{port}", "-cert", self.cert, "-key", self.key,
                        version_flag, "-www", "-quiet"], port, stdin=subprocess.DEVNULL)
        return port, p


NGINX_CONF = """
pid {work}/nginx.pid;
error_log {logs}/error.log;
events {{ worker_connections 64; }}
http {{
  access_log off;
  client_body_temp_path {work}/nginx-body;
  proxy_temp_path {work}/nginx-proxy;
  fastcgi_temp_path {work}/nginx-fcgi;
  uwsgi_temp_path {work}/nginx-uwsgi;
  scgi_temp_path {work}/nginx-scgi;
  default_type text/plain;
  server {{
    listen 127.0.0.1:{http};
    listen 127.0.0.1:{https} ssl;
    ssl_certificate {cert};
    ssl_certificate_key {key};
    ssl_protocols TLSv1.2 TLSv1.3;
    root {www};
    location /dav/ {{ dav_methods PUT DELETE; create_full_put_path on; client_max_body_size 10m; }}
    location /private/ {{ auth_basic "test"; auth_basic_user_file {work}/htpasswd; alias {www}/; }}
    location = /fail {{ return 500; }}
    location = /moved {{ return 302 /hello.txt; }}
    location = /away {{ return 302 http://localhost:{http2}/echo/away; }}
    location /echo/ {{ proxy_pass http://127.0.0.1:{echo}; proxy_set_header Host $host; }}
    location = /latin {{ charset iso-8859-1; default_type text/plain; alias {www}/latin.txt; }}
  }}
  server {{
    listen 127.0.0.1:{http2};
    location /echo/ {{ proxy_pass http://127.0.0.1:{echo}; proxy_set_header Host $host; }}
  }}
}}
"""


class EchoServer:
    """Records every request whole (method, path, headers, body) for the tests to inspect."""

    def __init__(self):
        self.requests = []
        owner = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *a):
                pass

            def handle_any(self):
                n = int(self.headers.get("Content-Length") or 0)
                body = self.rfile.read(n) if n else b""
                owner.requests.append({"method": self.command, "path": self.path,
                                       "headers": dict(self.headers), "body": body})
                reply = f"{self.command} {self.path} {len(body)}".encode()
                self.send_response(200)
                self.send_header("Content-Type", "text/plain; charset=utf-8")
                self.send_header("Content-Length", str(len(reply)))
                self.end_headers()
                self.wfile.write(reply)

            do_GET = do_POST = do_PUT = do_DELETE = handle_any

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()


SMTP_USER = "mailer"
SMTP_PASSWORD = "smtp-Pa55"


class MailRecorder:
    """aiosmtpd handler: keeps every message whole with its envelope."""

    def __init__(self):
        self.messages = []

    async def handle_DATA(self, server, session, envelope):
        self.messages.append({"from": envelope.mail_from, "rcpt": list(envelope.rcpt_tos),
                              "data": envelope.original_content or envelope.content,
                              "tls": session.ssl is not None, "auth": session.authenticated})
        return "250 Message accepted"


def start_smtp(servers):
    """Three servers: STARTTLS offered with a login required over TLS, plain without a login, implicit
    TLS with a login."""
    import ssl
    import warnings
    from aiosmtpd.controller import Controller
    # The implicit-TLS server runs TLS from the start; aiosmtpd cannot see that and warns.
    warnings.filterwarnings("ignore", module="aiosmtpd")
    import logging
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)
    from aiosmtpd.smtp import AuthResult

    def check(server, session, envelope, mechanism, auth_data):
        ok = auth_data.login == SMTP_USER.encode() and auth_data.password == SMTP_PASSWORD.encode()
        return AuthResult(success=ok, handled=False)

    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(servers.cert, servers.key)
    servers.mail = MailRecorder()
    servers.smtp_controllers = []
    ports = []
    for kind in ("starttls", "plain", "implicit"):
        port = free_port()
        kw = dict(hostname="127.0.0.1", port=port, ready_timeout=10)
        if kind == "starttls":
            c = Controller(servers.mail, tls_context=ctx, require_starttls=False, authenticator=check,
                           auth_required=True, auth_require_tls=True, **kw)
        elif kind == "plain":
            c = Controller(servers.mail, authenticator=check, auth_require_tls=True, **kw)
        else:
            c = Controller(servers.mail, server_kwargs={"tls_context": None}, ssl_context=ctx,
                           authenticator=check, auth_required=True, auth_require_tls=False, **kw)
        c.start()
        servers.smtp_controllers.append(c)
        ports.append(port)
    servers.smtp_port, servers.smtp_plain_port, servers.smtps_port = ports


def stop_smtp(servers):
    for c in getattr(servers, "smtp_controllers", []):
        c.stop()


POP3_USER = "tester"
POP3_PASSWORD = "pop-Pa55"

DOVECOT_CONF = """
protocols = pop3
listen = 127.0.0.1
base_dir = {work}/dovecot-run
state_dir = {work}/dovecot-state
log_path = {work}/dovecot.log
ssl = yes
ssl_cert = <{cert}
ssl_key = <{key}
disable_plaintext_auth = no
auth_mechanisms = plain login
first_valid_uid = 1
mail_location = maildir:~/Maildir
pop3_uidl_format = %08Xu%08Xv
passdb {{
  driver = passwd-file
  args = scheme=PLAIN {work}/dovecot-users
}}
userdb {{
  driver = static
  args = uid={uid} gid={gid} home={work}/mail/%u
}}
service pop3-login {{
  inet_listener pop3 {{
    address = 127.0.0.1
    port = {pop3}
  }}
  inet_listener pop3s {{
    address = 127.0.0.1
    port = {pop3s}
    ssl = yes
  }}
}}
service stats {{
  unix_listener stats-reader {{
    mode = 0
  }}
  unix_listener stats-writer {{
    mode = 0
  }}
}}
"""


def start_pop3(servers):
    work = servers.work
    ent = pwd.getpwnam(FTP_USER)  # an unprivileged system user made for the tests
    servers.pop3_port = free_port()
    servers.pop3s_port = free_port()
    for d in ("dovecot-run", "dovecot-state"):
        os.makedirs(os.path.join(work, d), exist_ok=True)
    with open(os.path.join(work, "dovecot-users"), "w") as f:
        f.write(f"{POP3_USER}:{{PLAIN}}{POP3_PASSWORD}\n")
    conf = os.path.join(work, "dovecot.conf")
    with open(conf, "w") as f:
        f.write(DOVECOT_CONF.format(work=work, cert=servers.cert, key=servers.key, uid=ent.pw_uid, gid=ent.pw_gid,
                                    pop3=servers.pop3_port, pop3s=servers.pop3s_port))
    servers.maildir = os.path.join(work, "mail", POP3_USER, "Maildir")
    servers.spawn(["/usr/sbin/dovecot", "-F", "-c", conf], servers.pop3_port)
    wait_port(servers.pop3s_port)


def seed_mailbox(servers, messages):
    uid = pwd.getpwnam(FTP_USER).pw_uid
    if os.path.isdir(servers.maildir):
        shutil.rmtree(servers.maildir)
    for sub in ("new", "cur", "tmp"):
        os.makedirs(os.path.join(servers.maildir, sub))
    for i, data in enumerate(messages):
        with open(os.path.join(servers.maildir, "new", f"{1000 + i}.M{i}P1.test"), "wb") as f:
            f.write(data)
    for dirpath, dirs, names in os.walk(os.path.dirname(servers.maildir)):
        os.chown(dirpath, uid, -1)
        for n in names:
            os.chown(os.path.join(dirpath, n), uid, -1)


def mailbox_count(servers):
    return sum(len(os.listdir(os.path.join(servers.maildir, s))) for s in ("new", "cur"))


class TelnetServer:
    """A small scripted telnet server: asks for the terminal type, offers echo, greets, then answers
    "slow" after two seconds and anything else at once. Records the terminal type it was told."""

    IAC, DO, WILL, SB, SE = 255, 253, 251, 250, 240

    def __init__(self):
        self.terminal_types = []
        self.received = []
        self.sock = socket.socket()
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(8)
        self.port = self.sock.getsockname()[1]
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            threading.Thread(target=self.session, args=(conn,), daemon=True).start()

    def session(self, conn):
        I = self.IAC
        conn.sendall(bytes([I, self.DO, 24, I, self.WILL, 1, I, self.SB, 24, 1, I, self.SE]) + b"Welcome\r\nlogin: ")
        buf = b""
        with conn:
            while True:
                try:
                    data = conn.recv(4096)
                except OSError:
                    return
                if not data:
                    return
                buf += data
                while True:
                    i = buf.find(bytes([I, self.SB, 24, 0]))
                    if i < 0:
                        break
                    j = buf.find(bytes([I, self.SE]), i)
                    if j < 0:
                        break
                    self.terminal_types.append(buf[i + 4:j].decode())
                    buf = buf[:i] + buf[j + 2:]
                # Drop the option answers (3 bytes each) and undouble 255.
                clean = bytearray()
                k = 0
                while k < len(buf):
                    if buf[k] == I and k + 1 < len(buf) and buf[k + 1] in (251, 252, 253, 254):
                        k += 3
                    elif buf[k] == I and k + 1 < len(buf) and buf[k + 1] == I:
                        clean.append(I)
                        k += 2
                    else:
                        clean.append(buf[k])
                        k += 1
                buf = bytes(clean)
                while b"\r\n" in buf:
                    line, buf = buf.split(b"\r\n", 1)
                    self.received.append(line)
                    if line == b"slow":
                        time.sleep(2)
                        conn.sendall(b"done\r\n$ ")
                    elif line == b"bye":
                        conn.sendall(b"bye\r\n")
                        return
                    else:
                        conn.sendall(b"Hello " + line + b"\r\n$ ")

    def stop(self):
        self.sock.close()
