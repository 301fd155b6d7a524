#!/usr/bin/python3
"""Loopback stand-in for the code-hosting site: a CONNECT proxy + TLS server.

    loopback_site.py --corpus DIR --info FILE [--certs DIR] [--chunked] [--max-seconds S]

One process, one thread per connection, every page held in memory:
  * a CONNECT proxy on 127.0.0.1 (ephemeral port).  It accepts only
    "CONNECT github.com:443", answers 200 and hands the tunnelled socket to the
    in-process TLS server (no outside connection is ever made);
  * the TLS server, also listening on its own ephemeral port for handshake
    floor measurements.  It serves DIR/N.html at /QORB/Ember-net/issues/N as
    "text/html; charset=utf-8" with Content-Length framing (--chunked: chunked
    transfer coding), HTTP/1.1 keep-alive (HTTP/1.0: one request), 404 for
    anything else.
Certificates: a fresh test CA and a leaf for github.com (ECDSA P-256), made
with the openssl CLI in --certs (default: next to the info file).  When ready,
FILE gets shell-style lines PROXY_PORT=, TLS_PORT=, CA_FILE=, PAGES=.  Serves
until SIGTERM/SIGINT or --max-seconds; prints how many responses it sent.
"""
import argparse
import os
import re
import signal
import socket
import ssl
import subprocess
import sys
import threading
import time

IO_TIMEOUT = 30          # seconds a connection may sit idle or stall
PATH_RE = re.compile(rb"^/QORB/Ember-net/issues/([0-9]{1,9})$")
served = [0]             # responses sent (a list so threads can bump it)


def make_certs(d):
    """Test CA + leaf (SAN github.com, 127.0.0.1), made with the openssl CLI."""
    os.makedirs(d, exist_ok=True)
    p = lambda name: os.path.join(d, name)
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes"]
    with open(p("leaf.ext"), "w") as f:
        f.write("basicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature\n"
                "extendedKeyUsage=serverAuth\nsubjectAltName=DNS:github.com,IP:127.0.0.1\n")
    for cmd in (
        ["req", "-x509", *ec, "-keyout", p("ca.key"), "-out", p("ca.pem"), "-days", "30",
         "-subj", "/CN=Scan Bench Test CA", "-addext", "basicConstraints=critical,CA:TRUE",
         "-addext", "keyUsage=critical,keyCertSign,cRLSign"],
        ["req", "-new", *ec, "-keyout", p("leaf.key"), "-out", p("leaf.csr"), "-subj", "/CN=github.com"],
        ["x509", "-req", "-in", p("leaf.csr"), "-CA", p("ca.pem"), "-CAkey", p("ca.key"),
         "-set_serial", str(int(time.time())), "-days", "30", "-extfile", p("leaf.ext"),
         "-out", p("leaf.pem")],
    ):
        subprocess.run(["openssl", *cmd], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
    return p("ca.pem"), p("leaf.pem"), p("leaf.key")


def load_pages(d, chunked):
    """Issue number -> complete response bytes (head and body), built once."""
    pages = {}
    for name in os.listdir(d):
        m = re.fullmatch(r"([0-9]+)\.html", name)
        if m:
            with open(os.path.join(d, name), "rb") as f:
                pages[int(m.group(1))] = response(200, f.read(), chunked)
    return pages


def response(status, body, chunked=False):
    reason = {200: "OK", 400: "Bad Request", 404: "Not Found", 405: "Method Not Allowed"}[status]
    head = ["HTTP/1.1 %d %s" % (status, reason), "Server: scan-bench",
            "Date: " + time.strftime("%a, %d %b %Y %H:%M:%S GMT", time.gmtime()),
            "Content-Type: text/html; charset=utf-8", "Vary: X-Requested-With, Accept-Encoding",
            "Cache-Control: max-age=0, private, must-revalidate",
            "Strict-Transport-Security: max-age=31536000; includeSubdomains; preload",
            "X-Frame-Options: deny", "X-Content-Type-Options: nosniff",
            "Referrer-Policy: origin-when-cross-origin, strict-origin-when-cross-origin",
            "Content-Security-Policy: default-src 'none'; base-uri 'self'; connect-src 'self'; "
            "img-src 'self' data: https://avatars.example-cdn.net; script-src https://assets.example-cdn.net",
            "Set-Cookie: _session=%s; path=/; secure; HttpOnly; SameSite=Lax" % ("0" * 40)]
    if chunked:
        step = 16384
        body = b"".join(b"%x\r\n%s\r\n" % (len(body[i:i + step]), body[i:i + step])
                        for i in range(0, len(body), step)) + b"0\r\n\r\n"
        head.append("Transfer-Encoding: chunked")
    else:
        head.append("Content-Length: %d" % len(body))
    return ("\r\n".join(head) + "\r\n\r\n").encode() + body


NOT_FOUND = response(404, b"<!DOCTYPE html><title>Not Found</title><p>Not Found</p>\n")


def read_head(sock, buf):
    """Reads up to the end of a request head; returns (head, rest) or None on EOF."""
    while b"\r\n\r\n" not in buf:
        data = sock.recv(65536)
        if not data or len(buf) > 65536:
            return None
        buf += data
    head, _, rest = buf.partition(b"\r\n\r\n")
    return head, rest


def serve_tls(raw, ctx, pages):
    """TLS handshake on `raw`, then answer requests until the client closes."""
    try:
        with ctx.wrap_socket(raw, server_side=True) as s:
            buf = b""
            while True:
                got = read_head(s, buf)
                if got is None:
                    return
                head, buf = got
                lines = head.split(b"\r\n")
                parts = lines[0].split(b" ")
                if len(parts) != 3 or parts[0] != b"GET":
                    s.sendall(response(405, b""))
                    return
                m = PATH_RE.match(parts[1])
                s.sendall(pages.get(int(m.group(1)), NOT_FOUND) if m else NOT_FOUND)
                served[0] += 1
                if parts[2] == b"HTTP/1.0" or any(
                        l.lower().replace(b" ", b"") == b"connection:close" for l in lines[1:]):
                    return        # HTTP/1.0 or "Connection: close": one request only
    except (OSError, ValueError):
        pass                      # client went away or sent garbage: drop it


def serve_proxy(raw, ctx, pages):
    """CONNECT github.com:443 -> 200, then the tunnel is served in-process."""
    try:
        raw.settimeout(IO_TIMEOUT)
        got = read_head(raw, b"")
        if got is None:
            return raw.close()
        head, rest = got
        parts = head.split(b"\r\n")[0].split(b" ")
        if len(parts) != 3 or parts[0] != b"CONNECT" or parts[1] != b"github.com:443" or rest:
            raw.sendall(b"HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
            return raw.close()
        raw.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
    except OSError:
        return raw.close()
    serve_tls(raw, ctx, pages)


def listen(handler, ctx, pages):
    """Binds 127.0.0.1:0 and serves each connection on its own thread."""
    ls = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    ls.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    ls.bind(("127.0.0.1", 0))
    ls.listen(256)

    def loop():
        while True:
            c, _ = ls.accept()
            c.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            c.settimeout(IO_TIMEOUT)
            threading.Thread(target=handler, args=(c, ctx, pages), daemon=True).start()

    threading.Thread(target=loop, daemon=True).start()
    return ls.getsockname()[1]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--corpus", required=True, help="folder with N.html pages")
    ap.add_argument("--info", required=True, help="file to write ports and CA path to")
    ap.add_argument("--certs", help="folder for the test CA and leaf (default: beside --info)")
    ap.add_argument("--chunked", action="store_true", help="chunked transfer coding")
    ap.add_argument("--max-seconds", type=float, default=4 * 3600, help="time bound")
    a = ap.parse_args()

    ca, leaf, key = make_certs(a.certs or os.path.join(os.path.dirname(os.path.abspath(a.info)), "certs"))
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(leaf, key)
    ctx.set_alpn_protocols(["http/1.1"])
    pages = load_pages(a.corpus, a.chunked)

    ports = listen(serve_proxy, ctx, pages), listen(serve_tls, ctx, pages)
    tmp = a.info + ".tmp"
    with open(tmp, "w") as f:
        f.write("PROXY_PORT=%d\nTLS_PORT=%d\nCA_FILE=%s\nPAGES=%d\n"
                % (ports[0], ports[1], os.path.abspath(ca), len(pages)))
    os.replace(tmp, a.info)       # appears whole: readers may poll for it
    print("site: %d pages, proxy 127.0.0.1:%d, tls 127.0.0.1:%d" % (len(pages), *ports),
          file=sys.stderr, flush=True)

    done = threading.Event()
    for sig in (signal.SIGTERM, signal.SIGINT):
        signal.signal(sig, lambda *_: done.set())
    done.wait(a.max_seconds)
    print("site: %d responses sent" % served[0], file=sys.stderr, flush=True)
    os._exit(0)                   # daemon threads die with the process


if __name__ == "__main__":
    main()
