#!/usr/bin/python3
"""End-to-end scenarios: the real authorsift binary against loopback peers.

    e2e.py --binary build/authorsift SCENARIO     # one scenario
    e2e.py --list                                 # the scenario names

Each run re-executes itself inside a fresh network and mount namespace
(`unshare --net --mount`) with only loopback up, so nothing can reach the
outside network; it refuses to go on if any other interface is visible.
Needs root (as CI runs). A failure to enter the namespace fails the run.
"""
import argparse
import base64
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import corpus  # noqa: E402
import peers  # noqa: E402

RUN_TIMEOUT = 240  # seconds for one run of the binary
INSIDE_MARK = "AUTHORSIFT_E2E_INSIDE_NAMESPACE"


class failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise failure(message)


# --- the namespace ---------------------------------------------------------

def enter_namespace(argv):
    """Re-runs the running script (sys.argv[0]) with `argv` inside new net
    and mount namespaces. Returns only inside them."""
    if os.environ.get(INSIDE_MARK) == str(os.getppid()):
        links = subprocess.run(["ip", "-o", "link", "show"], check=True,
                               capture_output=True, text=True).stdout
        names = [line.split(":")[1].strip().split("@")[0] for line in links.splitlines()]
        if names != ["lo"]:
            sys.exit("e2e: refusing to run: interfaces other than lo are visible: %s" % names)
        subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
        return
    unshare = shutil.which("unshare") or "/usr/bin/unshare"
    env = dict(os.environ)
    # The mark names this process, the parent of the one inside, so that an
    # inherited variable can never skip the namespace.
    env[INSIDE_MARK] = str(os.getpid())
    try:
        result = subprocess.run([unshare, "--net", "--mount", "--propagation", "private", "--",
                                 sys.executable, os.path.abspath(sys.argv[0]), *argv], env=env)
    except OSError as e:
        sys.exit("e2e: cannot run unshare: %s" % e)
    sys.exit(result.returncode)


def map_site_host(folder, addresses, name=peers.SITE_HOST):
    """Points `name` (github.com) at `addresses` for every process of this
    namespace."""
    hosts = os.path.join(folder, "hosts")
    with open(hosts, "w") as f:
        f.write("127.0.0.1 localhost\n::1 localhost\n")
        for a in addresses:
            f.write("%s %s\n" % (a, name))
    subprocess.run(["mount", "--bind", hosts, "/etc/hosts"], check=True)


# --- expectations ----------------------------------------------------------

CONNECT_SITE = b"CONNECT github.com:443 HTTP/1.1\r\nHost: github.com:443\r\n\r\n"


def connect_with_credentials(user_password):
    token = base64.b64encode(user_password.encode()).decode()
    return ("CONNECT github.com:443 HTTP/1.1\r\nHost: github.com:443\r\n"
            "Proxy-Authorization: Basic %s\r\n\r\n" % token).encode()


def page_request(n):
    return b"GET /QORB/Ember-net/issues/%d HTTP/1.1\r\naccept: */*\r\nhost: github.com\r\n\r\n" % n


class run_result:
    def __init__(self, completed, seconds):
        self.rc = completed.returncode
        self.out = completed.stdout.decode("utf-8", "replace")
        self.err = completed.stderr.decode("utf-8", "replace")
        self.seconds = seconds

    def describe(self):
        return "exit status %d after %.1f s\n--- stdout ---\n%s--- stderr ---\n%s" % (
            self.rc, self.seconds, self.out[-3000:], self.err[-3000:])


def run_binary(binary, env, address_space=None):
    """Runs the binary with exactly `env` (nothing of ours leaks in), its
    address space capped at `address_space` bytes when given."""
    started = time.monotonic()

    def cap():
        import resource
        resource.setrlimit(resource.RLIMIT_AS, (address_space, address_space))

    completed = subprocess.run([binary], env=env, stdin=subprocess.DEVNULL,
                               capture_output=True, timeout=RUN_TIMEOUT,
                               preexec_fn=cap if address_space else None)
    result = run_result(completed, time.monotonic() - started)
    print("e2e: binary %s" % result.describe().split("\n", 1)[0])
    return result


def expect_complete(result, findings=None):
    expected = corpus.expected_output(corpus.FINDINGS if findings is None else findings)
    check(result.rc == 0 and result.out == expected and result.err == "",
          "a complete run should print the findings and Done!, exit 0, and write nothing "
          "to stderr; expected stdout:\n%s\ngot %s" % (expected, result.describe()))


def expect_abort(result, stdout, needles):
    check(result.rc == 101, "expected exit status 101; got %s" % result.describe())
    check(result.out == stdout, "expected stdout %r; got %s" % (stdout, result.describe()))
    check("Done!" not in result.out, "Done! written after an abort")
    for needle in needles:
        check(needle in result.err, "stderr should contain %r; got %s" % (needle, result.describe()))


def expect_requests(site_events, expected_raw, what):
    """The site's requests, byte for byte and in order."""
    got = [e["raw"] for e in site_events if e["kind"] == "request"]
    for i, (g, e) in enumerate(zip(got, expected_raw)):
        check(g == e, "%s: request %d differs:\n expected %r\n got      %r" % (what, i, e, g))
    check(len(got) == len(expected_raw),
          "%s: expected %d requests, got %d (last: %r)" % (what, len(expected_raw), len(got),
                                                           got[-1:]))


def expect_connects(proxy, expected_raw):
    got = [e["raw"] for e in proxy.of_kind("connect")]
    for i, (g, e) in enumerate(zip(got, expected_raw)):
        check(g == e, "proxy %s: CONNECT %d differs:\n expected %r\n got      %r"
              % (proxy.name, i, e, g))
    check(len(got) == len(expected_raw),
          "proxy %s: expected %d CONNECTs, got %d" % (proxy.name, len(expected_raw), len(got)))


def expect_one_at_a_time(site_events, proxy=None):
    """Every request (and its CONNECT) arrives only after the site began to
    write the previous response, and every connection carries one request.
    The peers stamp a request after reading it and a response before
    writing it, so thread scheduling can only widen the gap, never close it."""
    requests = [e for e in site_events if e["kind"] == "request"]
    sent = [e for e in site_events if e["kind"] == "response_sent"]
    for i in range(1, len(requests)):
        check(requests[i]["t"] > sent[i - 1]["t"],
              "request %d (%s) arrived before the response to %s was sent"
              % (i, requests[i]["path"], sent[i - 1]["path"]))
    for r in requests:
        check(r["nth_on_connection"] == 1, "a connection carried a second request: %s" % r["path"])
    accepts = [e for e in site_events if e["kind"] == "accept"]
    check(len(accepts) == len(requests),
          "%d connections for %d requests: one fresh connection per page expected"
          % (len(accepts), len(requests)))
    if proxy is not None:
        connects = proxy.of_kind("connect")
        for i in range(1, min(len(connects), len(sent) + 1)):
            check(connects[i]["t"] > sent[i - 1]["t"],
                  "CONNECT %d came before the response to %s was sent"
                  % (i, sent[i - 1]["path"]))


def all_pages():
    return [page_request(n) for n in range(corpus.FIRST, corpus.END)]


# --- the scenarios ---------------------------------------------------------

class world:
    """The peers of one scenario, stopped at its end."""

    def __init__(self, folder):
        self.folder = folder
        self.certs = peers.make_test_ca(os.path.join(folder, "certs"))
        self.servers = []
        self.processes = []

    def site(self, name="site", pages=None, **kw):
        s = peers.site(name, self.certs["leaf"], self.certs["leaf_key"],
                       corpus.pages() if pages is None else pages, **kw).start()
        self.servers.append(s)
        return s

    def proxy(self, name, site=None, **kw):
        routes = {"github.com:443": ("127.0.0.1", site.port)} if site else {}
        p = peers.connect_proxy(name, routes, **kw).start()
        self.servers.append(p)
        return p

    def env(self, **variables):
        env = {"SSL_CERT_FILE": self.certs["ca"]}
        env.update(variables)
        return {k: v for k, v in env.items() if v is not None}

    def close(self):
        for p in self.processes:
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
        for s in self.servers:
            s.stop()


def events(*servers):
    merged = [e for s in servers for e in s.events]
    return sorted(merged, key=lambda e: e["t"])


def scenario_full_run(w, binary):
    """HTTPS_PROXY to a CONNECT proxy: all 956 pages, one at a time."""
    site = w.site()
    proxy = w.proxy("proxy", site)
    result = run_binary(binary, w.env(HTTPS_PROXY="http://127.0.0.1:%d" % proxy.port))
    expect_complete(result)
    expect_connects(proxy, [CONNECT_SITE] * 956)
    expect_requests(site.events, all_pages(), "site")
    expect_one_at_a_time(site.events, proxy)


def scenario_all_proxy_wins(w, binary):
    """ALL_PROXY (with credentials) wins over HTTPS_PROXY."""
    site = w.site()
    chosen = w.proxy("all_proxy", site)
    passed_over = w.proxy("https_proxy", site, answer=403)
    result = run_binary(binary, w.env(
        ALL_PROXY="http://al%69ce:pa%3Ass@127.0.0.1:" + str(chosen.port),
        HTTPS_PROXY="http://127.0.0.1:%d" % passed_over.port))
    expect_complete(result)
    expect_connects(chosen, [connect_with_credentials("alice:pa:ss")] * 956)
    expect_connects(passed_over, [])
    expect_requests(site.events, all_pages(), "site")


def scenario_bare_host_port(w, binary):
    """HTTPS_PROXY without a scheme names an http proxy."""
    site = w.site()
    proxy = w.proxy("proxy", site)
    result = run_binary(binary, w.env(HTTPS_PROXY="127.0.0.1:%d" % proxy.port))
    expect_complete(result)
    expect_connects(proxy, [CONNECT_SITE] * 956)
    expect_requests(site.events, all_pages(), "site")


def scenario_socks5_skipped(w, binary):
    """A socks5 HTTPS_PROXY does not count: https_proxy is used."""
    site = w.site()
    socks = w.proxy("socks5_listener", None)
    proxy = w.proxy("proxy", site)
    result = run_binary(binary, w.env(HTTPS_PROXY="socks5://127.0.0.1:%d" % socks.port,
                                      https_proxy="http://127.0.0.1:%d" % proxy.port))
    expect_complete(result)
    check(socks.events == [], "the socks5 address was contacted: %r" % socks.events[:3])
    expect_connects(proxy, [CONNECT_SITE] * 956)
    expect_requests(site.events, all_pages(), "site")


def scenario_https_proxy(w, binary):
    """An https proxy: TLS to the proxy, then TLS to the site inside."""
    site = w.site()
    proxy = w.proxy("tls_proxy", site, tls=(w.certs["leaf"], w.certs["leaf_key"]))
    result = run_binary(binary, w.env(HTTPS_PROXY="https://127.0.0.1:%d" % proxy.port))
    expect_complete(result)
    expect_connects(proxy, [CONNECT_SITE] * 956)
    expect_requests(site.events, all_pages(), "site")


def scenario_proxy_403(w, binary):
    """A proxy that refuses the tunnel: the first page fails."""
    site = w.site()
    proxy = w.proxy("proxy", site, answer=403)
    result = run_binary(binary, w.env(HTTPS_PROXY="http://127.0.0.1:%d" % proxy.port))
    expect_abort(result, "", ["unsuccessful tunnel", "error sending request",
                              "for url (https://github.com/QORB/Ember-net/issues/2000)"])
    expect_connects(proxy, [CONNECT_SITE])
    expect_requests(site.events, [], "site")


def scenario_proxy_407(w, binary):
    """407 from the proxy; the credentials sent never show in the diagnostic."""
    site = w.site()
    proxy = w.proxy("proxy", site, answer=407)
    secret = "hunter2-Zq"
    result = run_binary(binary, w.env(
        HTTPS_PROXY="http://bob:%s@127.0.0.1:%d" % (secret, proxy.port)))
    expect_abort(result, "", ["proxy authentication required", "error sending request",
                              "for url (https://github.com/QORB/Ember-net/issues/2000)"])
    expect_connects(proxy, [connect_with_credentials("bob:" + secret)])
    token = base64.b64encode(("bob:" + secret).encode()).decode()
    for leak in (secret, token, "bob:"):
        check(leak not in result.err and leak not in result.out,
              "proxy credentials (%r) written out: %s" % (leak, result.describe()))


def scenario_proxy_refused(w, binary):
    """A proxy that nobody listens at: the diagnostic names the proxy, by the
    host and port that refused, not the site."""
    port = free_port()
    result = run_binary(binary, w.env(HTTPS_PROXY="http://dave:s3cret@127.0.0.1:%d" % port))
    expect_abort(result, "", [
        "error sending request for url (https://github.com/QORB/Ember-net/issues/2000): "
        "connecting to the proxy 127.0.0.1:%d: tcp connect error: Connection refused\n" % port])
    check("s3cret" not in result.err and "dave" not in result.err,
          "proxy credentials written out: %s" % result.describe())


def scenario_redirect_target_refused(w, binary):
    """A redirect to a port nobody listens on: the address stays the issue's,
    the cause names the target that failed."""
    port = free_port()
    pages = corpus.pages()
    pages[corpus.PATH % 2000] = (302, [("Location", "https://127.0.0.1:%d/moved" % port)], b"")
    site = w.site(pages=pages)
    proxy = w.proxy("proxy", site)
    result = run_binary(binary, w.env(HTTPS_PROXY="http://127.0.0.1:%d" % proxy.port,
                                      NO_PROXY="127.0.0.1"))
    expect_abort(result, "", [
        "error sending request for url (https://github.com/QORB/Ember-net/issues/2000): "
        "connecting to the redirect target 127.0.0.1:%d: tcp connect error: "
        "Connection refused\n" % port])


def scenario_redirect_no_proxy(w, binary):
    """A redirect to https://127.0.0.1:PORT with NO_PROXY=127.0.0.1 goes
    direct; the finding line names the requested issue address."""
    moved = "/QORB/Ember-net/moved/2300"
    direct = w.site("direct", pages={moved: corpus.page(2000)})
    target = "https://127.0.0.1:%d%s" % (direct.port, moved)
    pages = corpus.pages()
    pages[corpus.PATH % 2300] = (302, [("Location", target)], b"")
    site = w.site(pages=pages)
    proxy = w.proxy("proxy", site)
    result = run_binary(binary, w.env(HTTPS_PROXY="http://127.0.0.1:%d" % proxy.port,
                                      NO_PROXY="127.0.0.1"))
    expect_complete(result, {**corpus.FINDINGS, 2300: "ZEVO"})
    expect_connects(proxy, [CONNECT_SITE] * 956)
    expect_requests(site.events, all_pages(), "site")
    expect_requests(direct.events, [
        b"GET %s HTTP/1.1\r\naccept: */*\r\nreferer: https://github.com/QORB/Ember-net/"
        b"issues/2300\r\nhost: 127.0.0.1:%d\r\n\r\n" % (moved.encode(), direct.port)],
        "redirect target")
    # The redirect target was fetched between issue 2300 and issue 2301.
    order = [(e["listener"], e["path"]) for e in events(site, direct) if e["kind"] == "request"]
    at = order.index(("direct", moved))
    check(order[at - 1] == ("site", corpus.PATH % 2300) and order[at + 1] == ("site", corpus.PATH % 2301),
          "redirect target fetched out of order: %r" % order[at - 2:at + 2])


def scenario_redirect_to_http(w, binary):
    """A redirect from https to http goes through the "http" proxy entry, in
    absolute form with the proxy's credentials, and carries no referer."""
    plain = "http://github.com/QORB/Ember-net/plain/2400"
    pages = corpus.pages()
    pages[corpus.PATH % 2400] = (301, [("Location", plain)], b"")
    site = w.site(pages=pages)
    https_proxy = w.proxy("https_proxy", site)
    http_proxy = w.proxy("http_proxy", None, forward={plain: corpus.page(2000)})
    result = run_binary(binary, w.env(
        HTTPS_PROXY="http://127.0.0.1:%d" % https_proxy.port,
        HTTP_PROXY="http://carol:s%%20cret@127.0.0.1:%d" % http_proxy.port))
    expect_complete(result, {**corpus.FINDINGS, 2400: "ZEVO"})
    expect_connects(https_proxy, [CONNECT_SITE] * 956)
    expect_requests(site.events, all_pages(), "site")
    forwarded = http_proxy.of_kind("forward")
    check(len(forwarded) == 1 and not http_proxy.of_kind("connect"),
          "expected one plain-http request at the http proxy, got %r" % http_proxy.events)
    lines = forwarded[0]["raw"].split(b"\r\n")
    check(lines[0] == b"GET %s HTTP/1.1" % plain.encode() and lines[-2:] == [b"", b""],
          "request line: %r" % lines[0])
    # Which place the proxy field takes among the others is not fixed.
    token = base64.b64encode(b"carol:s cret")
    fields = [line for line in lines[1:-2]]
    check(sorted(fields) == sorted([b"accept: */*", b"host: github.com",
                                    b"proxy-authorization: Basic " + token]),
          "fields of the proxied http request: %r" % fields)
    check(fields.index(b"accept: */*") < fields.index(b"host: github.com"),
          "accept should precede host: %r" % fields)


def scenario_cert_dir(w, binary):
    """SSL_CERT_DIR naming a hashed directory that holds the test CA; the
    bundle in SSL_CERT_FILE holds only another CA, so the directory is what
    verifies the site. (A small bundle keeps the run short: every fetch
    loads the bundle into a fresh TLS context, ~0.1 s for the system's.)"""
    hashed = os.path.join(w.folder, "hashed")
    os.makedirs(hashed)
    shutil.copy(w.certs["ca"], os.path.join(hashed, "loopback-ca.pem"))
    subprocess.run(["openssl", "rehash", hashed], check=True)
    check(any(name.endswith(".0") for name in os.listdir(hashed)), "openssl rehash made no link")
    # Another name: a store holding a CA of the same name would look no further.
    other = peers.make_test_ca(os.path.join(w.folder, "other"), "some other CA")
    site = w.site()
    proxy = w.proxy("proxy", site)
    result = run_binary(binary, w.env(SSL_CERT_FILE=other["ca"], SSL_CERT_DIR=hashed,
                                      HTTPS_PROXY="http://127.0.0.1:%d" % proxy.port))
    expect_complete(result)
    expect_requests(site.events, all_pages(), "site")


def scenario_untrusted_site(w, binary):
    """Without the test CA in the trust store the site is not trusted."""
    site = w.site()
    proxy = w.proxy("proxy", site)
    result = run_binary(binary, w.env(SSL_CERT_FILE=None,
                                      HTTPS_PROXY="http://127.0.0.1:%d" % proxy.port))
    expect_abort(result, "", ["error sending request",
                              "for url (https://github.com/QORB/Ember-net/issues/2000)"])
    expect_requests(site.events, [], "site")


def scenario_trust_store_not_loaded(w, binary):
    """An SSL_CERT_FILE that gives OpenSSL no certificate: the failed
    verification says which file and why."""
    def written(name, text):
        path = os.path.join(w.folder, name)
        with open(path, "w") as f:
            f.write(text)
        return path
    with open(w.certs["ca"]) as f:
        ca = f.read()
    # The CA twice, the second copy with a broken line of base64: OpenSSL
    # then drops the whole file.
    second_line = ca.index("\n", ca.index("-----BEGIN")) + 10
    broken = written("one-bad-block.pem", ca + ca[:second_line] + "!" + ca[second_line + 1:])
    empty = written("empty.pem", "")
    cases = [
        (empty, "the file is empty"),
        (w.folder, "a directory, not a file of certificates"),
        (broken, "bad base64 decode (one bad certificate block and OpenSSL loads none of "
                 "the file)"),
    ]
    site = w.site()
    proxy = w.proxy("proxy", site)
    for path, why in cases:
        result = run_binary(binary, w.env(SSL_CERT_FILE=path,
                                          HTTPS_PROXY="http://127.0.0.1:%d" % proxy.port))
        expect_abort(result, "", [
            "error sending request for url (https://github.com/QORB/Ember-net/issues/2000): "
            "securing the connection to the site github.com:443: tls handshake failed: ",
            "certificate verify failed: unable to get local issuer certificate: "
            "the trust store was not loaded: SSL_CERT_FILE=%s: %s" % (path, why)])
    expect_requests(site.events, [], "site")


def scenario_fail_midway(w, binary):
    """Page 2200's body ends early: earlier findings stay, then the abort."""
    pages = corpus.pages()
    status, headers, body = pages[corpus.PATH % 2200]
    pages[corpus.PATH % 2200] = ("truncate", headers, body)
    site = w.site(pages=pages)
    proxy = w.proxy("proxy", site)
    result = run_binary(binary, w.env(HTTPS_PROXY="http://127.0.0.1:%d" % proxy.port))
    before = {n: v for n, v in corpus.FINDINGS.items() if n < 2200}
    # The place is named relative to the source tree however the binary was
    # built (the man page shows it so), the Debian package's included.
    expect_abort(result, corpus.expected_output(before)[:-len("Done!\n")],
                 ["authorsift: scan aborted at src/main/scan.cpp:",
                  "request or response body error"])
    expect_requests(site.events, [page_request(n) for n in range(2000, 2201)], "site")
    expect_connects(proxy, [CONNECT_SITE] * 201)


def scenario_out_of_memory_body(w, binary):
    """Page 2001 announces 8 GiB and streams it to a binary whose address
    space is capped at 1 GiB: the body cannot be held, a body error that
    says so; page 2000's finding stays. (AddressSanitizer's shadow memory
    alone is larger than any such cap: a sanitized build skips this one.)"""
    libraries = subprocess.run(["ldd", binary], capture_output=True, text=True).stdout
    if "libasan" in libraries:
        print("e2e out_of_memory_body: skipped for a binary built with AddressSanitizer")
        return
    pages = corpus.pages()
    pages[corpus.PATH % 2001] = ("endless", [("Content-Type", "text/html")], b"")
    site = w.site(pages=pages)
    proxy = w.proxy("proxy", site)
    result = run_binary(binary, w.env(HTTPS_PROXY="http://127.0.0.1:%d" % proxy.port),
                        address_space=1 << 30)
    expect_abort(result, corpus.ADDRESS % 2000 + "\n",
                 ["(fetching the issue page of issue 2001): request or response body error: ",
                  "out of memory"])
    check("for url" not in result.err, "a body error names no address: %s" % result.describe())


def scenario_tinyproxy(w, binary):
    """Through tinyproxy, a real proxy, to the site on github.com:443."""
    map_site_host(w.folder, ["127.0.0.1"])
    site = w.site(port=443)
    port = free_port()
    log = os.path.join(w.folder, "tinyproxy.log")
    conf = os.path.join(w.folder, "tinyproxy.conf")
    with open(conf, "w") as f:
        f.write("User root\nGroup root\nPort %d\nListen 127.0.0.1\nTimeout 60\n"
                "LogFile \"%s\"\nLogLevel Connect\nMaxClients 20\n"
                "Allow 127.0.0.1\nConnectPort 443\nDisableViaHeader Yes\n" % (port, log))
    tinyproxy = subprocess.Popen(["/usr/bin/tinyproxy", "-d", "-c", conf],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    w.processes.append(tinyproxy)
    wait_for_port(port, tinyproxy)
    result = run_binary(binary, w.env(HTTPS_PROXY="http://127.0.0.1:%d" % port))
    expect_complete(result)
    expect_requests(site.events, all_pages(), "site")
    expect_one_at_a_time(site.events)
    with open(log, errors="replace") as f:
        connects = [line for line in f if "CONNECT github.com:443" in line]
    check(len(connects) == 956, "tinyproxy logged %d CONNECTs, expected 956" % len(connects))


def scenario_direct(w, binary):
    """No proxy: github.com resolves to loopback by the hosts file; the
    binary resolves and connects as it would on the internet."""
    map_site_host(w.folder, ["127.0.0.1", "::1"])
    v4 = w.site("site_v4", port=443)
    v6 = w.site("site_v6", host="::1", port=443, family=socket.AF_INET6)
    result = run_binary(binary, w.env())
    expect_complete(result)
    merged = events(v4, v6)
    expect_requests(merged, all_pages(), "site")
    expect_one_at_a_time(merged)


SCENARIOS = {name[len("scenario_"):]: f for name, f in sorted(globals().items())
             if name.startswith("scenario_")}


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for_port(port, process, seconds=10):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        check(process.poll() is None, "peer process exited with %s" % process.returncode)
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return
        except OSError:
            time.sleep(0.05)
    raise failure("nothing listens on port %d" % port)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary")
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--keep", action="store_true", help="keep the scenario's folder")
    parser.add_argument("scenario", nargs="?")
    args = parser.parse_args()
    if args.list:
        print("\n".join(SCENARIOS))
        return 0
    if args.scenario not in SCENARIOS or not args.binary:
        parser.error("need --binary and one of: %s" % ", ".join(SCENARIOS))
    binary = os.path.abspath(args.binary)
    if not os.access(binary, os.X_OK):
        sys.exit("e2e: no executable binary at %s" % binary)
    enter_namespace(sys.argv[1:])

    folder = tempfile.mkdtemp(prefix="authorsift-e2e-%s-" % args.scenario)
    w = world(folder)
    try:
        SCENARIOS[args.scenario](w, binary)
    except failure as e:
        print("e2e %s: FAILED: %s\n(files kept in %s)" % (args.scenario, e, folder))
        return 1
    except Exception:
        traceback.print_exc()
        print("e2e %s: ERROR (files kept in %s)" % (args.scenario, folder))
        return 1
    finally:
        w.close()
    print("e2e %s: passed" % args.scenario)
    if not args.keep:
        shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
