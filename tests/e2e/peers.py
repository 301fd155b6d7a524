"""Loopback peers for running the real authorsift binary: a test CA, a TLS
site that presents a github.com certificate, and a CONNECT proxy.

Both peers record the exact bytes of every request head they receive, with
time.monotonic_ns() stamps, so a test can check order and overlap. They run
as threads of the calling process; nothing listens beyond loopback.

Standard library only (Debian's /usr/bin/python3), plus the openssl CLI.
"""
import os
import socket
import ssl
import subprocess
import threading
import time

SITE_HOST = "github.com"
HEAD_LIMIT = 65536


def make_test_ca(folder, ca_name="authorsift loopback test CA"):
    """Makes a CA and a leaf for github.com, 127.0.0.1 and ::1 (ECDSA P-256)
    in `folder`; returns a dict of the file paths."""
    os.makedirs(folder, exist_ok=True)
    paths = {
        "ca": os.path.join(folder, "ca.pem"),
        "ca_key": os.path.join(folder, "ca.key"),
        "leaf": os.path.join(folder, "leaf.pem"),
        "leaf_key": os.path.join(folder, "leaf.key"),
    }
    csr = os.path.join(folder, "leaf.csr")
    ext = os.path.join(folder, "leaf.ext")
    with open(ext, "w") as f:
        f.write("subjectAltName=DNS:github.com,IP:127.0.0.1,IP:::1\n"
                "basicConstraints=critical,CA:FALSE\n"
                "keyUsage=critical,digitalSignature\n"
                "extendedKeyUsage=serverAuth\n")
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes"]
    run = lambda *args: subprocess.run(["openssl", *args], check=True,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    run("req", "-x509", *ec, "-keyout", paths["ca_key"], "-out", paths["ca"], "-days", "2",
        "-subj", "/CN=" + ca_name,
        "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("req", *ec, "-keyout", paths["leaf_key"], "-out", csr, "-subj", "/CN=github.com")
    run("x509", "-req", "-in", csr, "-CA", paths["ca"], "-CAkey", paths["ca_key"],
        "-set_serial", "1", "-days", "2", "-out", paths["leaf"], "-extfile", ext)
    return paths


def read_head(sock):
    """Reads up to and including the first empty line. Returns the bytes read
    (head plus anything past it), or what came before end of stream."""
    data = b""
    while b"\r\n\r\n" not in data and len(data) < HEAD_LIMIT:
        chunk = sock.recv(65536)
        if not chunk:
            break
        data += chunk
    return data


class _server:
    """A listening socket whose connections are each served on a thread."""

    def __init__(self, name, host="127.0.0.1", port=0, family=socket.AF_INET):
        self.name = name
        self.listener = socket.socket(family, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        if family == socket.AF_INET6:
            self.listener.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 1)
        self.listener.bind((host, port))
        self.listener.listen(128)
        self.port = self.listener.getsockname()[1]
        self.lock = threading.Lock()
        self.events = []  # dicts, in the order they were recorded
        self.open_connections = 0
        self.max_open_connections = 0
        self.threads = []
        self.stopping = False
        self.acceptor = threading.Thread(target=self._accept, daemon=True)

    def start(self):
        self.acceptor.start()
        return self

    def stop(self):
        self.stopping = True
        try:
            self.listener.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.listener.close()
        self.acceptor.join(5)
        for t in list(self.threads):
            t.join(5)

    def record(self, **event):
        event["t"] = time.monotonic_ns()
        event["listener"] = self.name
        with self.lock:
            self.events.append(event)

    def of_kind(self, kind):
        with self.lock:
            return [e for e in self.events if e["kind"] == kind]

    def _accept(self):
        while not self.stopping:
            try:
                conn, peer = self.listener.accept()
            except OSError:
                return
            t = threading.Thread(target=self._serve, args=(conn, peer), daemon=True)
            with self.lock:
                self.threads.append(t)
            t.start()

    def _serve(self, conn, peer):
        with self.lock:
            self.open_connections += 1
            self.max_open_connections = max(self.max_open_connections, self.open_connections)
        try:
            conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            self.serve(conn, peer)
        except (OSError, ssl.SSLError) as e:
            self.record(kind="connection_error", error=repr(e))
        finally:
            try:
                conn.close()
            except OSError:
                pass
            with self.lock:
                self.open_connections -= 1


class site(_server):
    """A TLS site with issue pages.

    pages: {path: (status, headers list, body bytes)} or a callable(path) that
    returns that triple or None (404). A status of "truncate" sends the head
    and half the body, then closes: a body that never completes. A status of
    "close" closes the connection without a byte of response; "endless"
    announces 8 GiB and sends until the client goes.
    """

    def __init__(self, name, cert, key, pages, **kw):
        super().__init__(name, **kw)
        self.context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self.context.load_cert_chain(cert, key)
        self.pages = pages

    def lookup(self, path):
        if callable(self.pages):
            return self.pages(path)
        return self.pages.get(path)

    def serve(self, conn, peer):
        self.record(kind="accept", peer=peer[0])
        try:
            tls = self.context.wrap_socket(conn, server_side=True)
        except (ssl.SSLError, OSError) as e:
            self.record(kind="handshake_failed", error=repr(e))
            return
        requests_on_connection = 0
        with tls:
            while True:
                data = read_head(tls)
                if not data:
                    break
                head_end = data.find(b"\r\n\r\n")
                if head_end < 0:
                    self.record(kind="bad_request", raw=data)
                    break
                head = data[:head_end + 4]
                requests_on_connection += 1
                parts = head.split(b" ", 2)
                path = parts[1].decode("latin-1") if len(parts) > 1 else ""
                self.record(kind="request", raw=head, path=path, peer=peer[0],
                            nth_on_connection=requests_on_connection)
                answer = self.lookup(path)
                if answer is None:
                    answer = (404, [("Content-Type", "text/html; charset=utf-8")],
                              b"<!DOCTYPE html><title>Not Found</title><p>Not Found</p>")
                status, headers, body = answer
                if status == "close":
                    self.record(kind="response_sent", path=path, status="close")
                    break
                if status == "endless":
                    # 8 GiB announced, sent until the client goes.
                    self.record(kind="response_sent", path=path, status="endless")
                    tls.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n"
                                b"Content-Length: 8589934592\r\n\r\n")
                    block = b"<p>" + b"x" * (1 << 20)
                    try:
                        for _ in range(8 << 10):
                            tls.sendall(block)
                    except (OSError, ssl.SSLError):
                        pass
                    break
                if status == "truncate":
                    out = (b"HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                           b"Content-Length: %d\r\n\r\n" % len(body)) + body[:len(body) // 2]
                    self.record(kind="response_sent", path=path, status="truncate")
                    tls.sendall(out)
                    break
                chunked = any(k.lower() == "transfer-encoding" for k, _ in headers)
                lines = ["HTTP/1.1 %d %s" % (status, _reason(status))]
                lines += ["%s: %s" % (k, v) for k, v in headers]
                if not chunked:
                    lines.append("Content-Length: %d" % len(body))
                payload = body
                if chunked:
                    half = len(body) // 2
                    payload = b"".join(b"%x\r\n%s\r\n" % (len(p), p)
                                       for p in (body[:half], body[half:]) if p) + b"0\r\n\r\n"
                # Stamped before the first byte leaves: the client cannot have
                # the response before then, however the threads are scheduled.
                self.record(kind="response_sent", path=path, status=status)
                tls.sendall(("\r\n".join(lines) + "\r\n\r\n").encode("latin-1") + payload)
            try:
                tls.unwrap()
            except (ssl.SSLError, OSError):
                pass
        self.record(kind="closed")


def _reason(status):
    return {200: "OK", 301: "Moved Permanently", 302: "Found", 403: "Forbidden",
            404: "Not Found", 407: "Proxy Authentication Required"}.get(status, "Status")


class connect_proxy(_server):
    """A CONNECT proxy, and for plain http a forward proxy.

    routes: {"host:port": (ip, port)} for tunnels it opens; anything else is
    answered 403. answer: None to serve, or a status (403, 407) to refuse
    every CONNECT with. tls: (cert, key) to speak TLS to the client first.
    """

    def __init__(self, name, routes, answer=None, tls=None, forward=None, **kw):
        super().__init__(name, **kw)
        self.routes = routes
        self.answer = answer
        # {absolute URL: (status, headers, body)}: plain-http requests in
        # absolute form that this proxy answers itself.
        self.forward = forward or {}
        self.context = None
        if tls:
            self.context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            self.context.load_cert_chain(*tls)

    def serve(self, conn, peer):
        if self.context:
            try:
                conn = self.context.wrap_socket(conn, server_side=True)
            except (ssl.SSLError, OSError) as e:
                self.record(kind="handshake_failed", error=repr(e))
                return
        data = read_head(conn)
        head_end = data.find(b"\r\n\r\n")
        head = data[:head_end + 4] if head_end >= 0 else data
        target = head.split(b" ")[1].decode("latin-1") if head.count(b" ") >= 2 else ""
        if head_end >= 0 and not head.startswith(b"CONNECT "):
            self.record(kind="forward", raw=head, target=target)
            answer = self.forward.get(target)
            if answer is None:
                answer = (404, [], b"")
            status, headers, body = answer
            lines = ["HTTP/1.1 %d %s" % (status, _reason(status))]
            lines += ["%s: %s" % (k, v) for k, v in headers]
            lines += ["Content-Length: %d" % len(body), "Connection: close"]
            conn.sendall(("\r\n".join(lines) + "\r\n\r\n").encode("latin-1") + body)
            return
        self.record(kind="connect", raw=head, target=target)
        if head_end < 0:
            return
        if self.answer is not None or not head.startswith(b"CONNECT ") \
                or target not in self.routes:
            status = self.answer or 403
            extra = b"Proxy-Authenticate: Basic realm=\"loopback\"\r\n" if status == 407 else b""
            conn.sendall(b"HTTP/1.1 %d %s\r\n%sContent-Length: 0\r\nConnection: close\r\n\r\n"
                         % (status, _reason(status).encode(), extra))
            self.record(kind="refused", status=status)
            return
        upstream = socket.create_connection(self.routes[target])
        upstream.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        conn.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
        if len(data) > head_end + 4:
            upstream.sendall(data[head_end + 4:])
        _relay(conn, upstream)
        self.record(kind="tunnel_closed", target=target)


def _relay(a, b):
    """Copies bytes both ways until both directions have ended."""
    def pump(src, dst):
        try:
            while True:
                chunk = src.recv(65536)
                if not chunk:
                    break
                dst.sendall(chunk)
        except (OSError, ssl.SSLError):
            pass
        try:
            dst.shutdown(socket.SHUT_WR)
        except (OSError, ssl.SSLError, ValueError):
            pass

    t = threading.Thread(target=pump, args=(b, a), daemon=True)
    t.start()
    pump(a, b)
    t.join()
    b.close()
