#!/usr/bin/env python3
"""Builds the fuzz targets' seed corpora from the conformance data and the
shapes the tests use. The seeds are written into a folder outside version
control (fuzz-corpus/ at the top of the checkout by default); the
conformance data itself is only read.

usage: make_corpora.py TESTDATA_DIR OUT_DIR
"""
import hashlib
import json
import os
import re
import sys


def writer(out_dir, target):
    folder = os.path.join(out_dir, target)
    os.makedirs(folder, exist_ok=True)

    def write(data: bytes):
        name = hashlib.sha1(data).hexdigest()
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)

    return write


def url_seeds(testdata, write):
    with open(os.path.join(testdata, "url", "urltestdata.json"), encoding="utf-8") as f:
        cases = json.load(f)
    for case in cases:
        if not isinstance(case, dict):
            continue
        text = case["input"].encode("utf-8", "surrogatepass")
        base = case.get("base")
        if base is None:
            write(b"\x00" + text)
        else:
            write(b"\x01" + base.encode("utf-8", "surrogatepass") + b"\xff" + text)
    with open(os.path.join(testdata, "url", "toascii.json"), encoding="utf-8") as f:
        for case in json.load(f):
            if isinstance(case, dict):
                write(b"\x00https://" + case["input"].encode("utf-8", "surrogatepass") + b"/")


# The encoding enum's order in lib/encoding's public header.
ENCODINGS = [
    "utf-8", "ibm866", "iso-8859-2", "iso-8859-3", "iso-8859-4", "iso-8859-5",
    "iso-8859-6", "iso-8859-7", "iso-8859-8", "iso-8859-8-i", "iso-8859-10",
    "iso-8859-13", "iso-8859-14", "iso-8859-15", "iso-8859-16", "koi8-r", "koi8-u",
    "macintosh", "windows-874", "windows-1250", "windows-1251", "windows-1252",
    "windows-1253", "windows-1254", "windows-1255", "windows-1256", "windows-1257",
    "windows-1258", "x-mac-cyrillic", "gbk", "gb18030", "big5", "euc-jp",
    "iso-2022-jp", "shift_jis", "euc-kr", "replacement", "utf-16be", "utf-16le",
    "x-user-defined",
]

SAMPLES = [
    b"<html>ZEVO caf\xc3\xa9</html>",
    bytes(range(256)),
    bytes(range(0x80, 0x100)) * 2,
    b"\xef\xbb\xbfA\xfe\xffA\xff\xfeA",
    b"\x81\x30\x81\x30\x84\x31\xa4\x39\xfe\x39\xfe\x39\x81",
    b"\x1b$B\x30\x21\x1b(B\x1b(J\x5c\x1b(I\x21\x1b$@\x1b\x1b",
    b"\x8e\xa1\x8f\xa2\xaf\xa4\xa2\xa1",
    b"\x82\xa0\x81\x40\xa0\xfd\xfe\xf0\x40",
    b"\xb0\xa1\xc8\x41\x81\x41\xff",
    b"\xa1\x40\x87\x40\x88\x62\x88\x64\xfe\xfe",
    b"\x00A\xd8\x00\xdc\x00\xdc\x00\xd8\x00\x00",
    b"A\x00\x00\xd8\x00\xdc\x00\xdc\x00\xd8\x00",
    b"\xc3\x28\xe2\x82\xf0\x9f\x98\x80\xed\xa0\x80\xf4\x90\x80\x80\xc0\xaf",
]


def decoder_seeds(write):
    for index in range(len(ENCODINGS)):
        for sample in SAMPLES:
            write(bytes([index]) + sample)


def response_text_seeds(testdata, write):
    types = [
        "text/html", "text/html; charset=utf-8", "TEXT/HTML;CHARSET=UTF-8",
        'text/html; charset="ISO-8859-1"', "text/html;charset=latin1",
        'text/html; charset=" windows-1252 "', "text/html; charset=foo", "html",
        "text/html; charset=windows-1252; x=\xe9", "text/html;\tcharset=windows-1252",
        "image/png; charset=windows-1252", "text/html; charset=a; charset=b",
        "text/html; charset = x", 'text/html; charset="windows-1252',
        'text/html; charset="a\\"b\\\\c"', "text/html;;charset=a", 'text/html; x="charset=b"',
        "text/html; charset=iso-2022-kr", "text/plain; charset=utf-16", "  text/html  ",
    ]
    with open(os.path.join(testdata, "encoding", "encodings.json"), encoding="utf-8") as f:
        for group in json.load(f):
            for enc in group["encodings"]:
                for label in enc["labels"][:2]:
                    types.append("text/html; charset=" + label)
    bodies = [b"", b"<p>ZEVO</p>", b"\xe9\x80", b"\xef\xbb\xbf\xc3\xa9", b"\xff\xfeA\x00",
              b"\xfe\xff\x00A", b"\xef\xbb", b"\x82\xa0\x1b$B\x30\x21"]
    for i, t in enumerate(types):
        raw = t.encode("latin-1")[:254]
        write(bytes([len(raw)]) + raw + bodies[i % len(bodies)])
    for body in bodies:
        write(b"\xff" + body)


def proxy_seeds(write):
    values = [
        "http://proxy.example:3128", "http://proxy.example", "https://proxy.example",
        "proxy.example:3128", "127.0.0.1:8080", "[::1]:3128", "socks5://proxy:1080",
        "http://user:pa%20ss@proxy:8080", "http://user@proxy", "  ", "", "http://",
        "HTTP://PROXY.EXAMPLE:0", "proxy", "http://[fe80::1%25eth0]:1", "\xe9",
    ]
    for v in values:
        write(b"\x00" + v.encode("utf-8"))
    lists = [
        ("github.com", "github.com"), (".github.com", "api.github.com"), ("*", "[::1]"),
        ("example.org, github.com", "github.com"), ("10.0.0.0/8", "10.200.3.4"),
        ("192.168.1.0/25", "192.168.1.127"), ("fd00::/8", "[fd12:3456::1]"),
        ("::1", "[::1]"), ("0:0::1", "[::1]"), ("2001:db8::/33", "[2001:db8:7fff::1]"),
        ("10.0.0.0/33", "10.0.0.1"), ("127.0.0.1", "localhost"), (",,", "a."),
    ]
    for items, host in lists:
        write(b"\x01" + items.encode() + b"\xff" + host.encode() + b"\xff" + b"example.com")


def tunnel_seeds(write):
    replies = [
        b"HTTP/1.1 200 Connection established\r\n\r\n",
        b"HTTP/1.0 200 OK\r\nProxy-Agent: x\r\n\r\n",
        b"HTTP/1.1 407 Proxy Authentication Required\r\n\r\n",
        b"HTTP/1.1 403 Forbidden\r\n\r\n", b"HTTP/1.1 20", b"",
        b"HTTP/1.1 200 OK\r\n" + b"X: " + b"a" * 9000 + b"\r\n\r\n",
    ]
    for r in replies:
        write(b"\x00" + r)
        write(b"\x01\x05\x07\x00" + r)


def http_seeds(write):
    heads = [
        b"HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 4\r\n\r\nZEVO",
        b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nZEVO\r\n0\r\n\r\n",
        b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4;x=y\r\nZEVO\r\n0\r\nT: v\r\n\r\n",
        b"HTTP/1.0 200 OK\r\n\r\nbody to the end",
        b"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n"
        b"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
        b"HTTP/1.1 302 Found\r\nLocation: /next\r\nContent-Length: 0\r\n\r\n",
        b"HTTP/1.1 301 Moved\r\nLocation: https://other.example/x\r\n\r\n",
        b"HTTP/1.1 200 OK\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
        b"HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd",
        b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFFFFFFFF\r\n",
        b"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort",
        b"garbage\r\n\r\n", b"HTTP/1.1 999 X\r\n\r\n", b"HTTP/1.1 204 No Content\r\n\r\n",
        b"HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\n\r\n<p>404</p>",
    ]
    # Flags: the end in bits 0-1, padding in bit 2, the piece size above.
    for i, h in enumerate(heads):
        write(bytes([(i % 8) << 3]) + h)
        write(bytes([1 | (i % 4) << 3]) + h)
    write(b"\x02HTTP/1.0 200 OK\r\n\r\nends in a read error")
    write(b"\x04HTTP/1.1 200 OK\r\nX: ")
    write(b"\x0cHTTP/1.1 200 OK\r\nContent-Length: 524288\r\n\r\n")
    write(b"\x04HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n7FFFF\r\n")


def html_seeds(testdata, write):
    tree_dir = os.path.join(testdata, "html5lib-tests", "tree-construction")
    for name in sorted(os.listdir(tree_dir)):
        if not name.endswith(".dat"):
            continue
        with open(os.path.join(tree_dir, name), "rb") as f:
            content = f.read()
        for m in re.finditer(rb"#data\n(.*?)\n#errors", content, re.S):
            write(b"\x00" + m.group(1))
    tok_dir = os.path.join(testdata, "html5lib-tests", "tokenizer")
    for name in sorted(os.listdir(tok_dir)):
        if not name.endswith(".test"):
            continue
        with open(os.path.join(tok_dir, name), encoding="utf-8") as f:
            tests = json.load(f).get("tests", [])
        for t in tests[:200]:
            text = t["input"]
            if t.get("doubleEscaped"):
                continue
            write(b"\x00" + text.encode("utf-8", "surrogatepass"))
    page = (b"<!DOCTYPE html><div><div><p></p><p></p><h3><div><strong><a href=x>ZEVO</a>"
            b"</strong></div></h3></div></div>")
    write(b"\x00" + page)
    write(b"\x01div > a:nth-child(2n+1), h3:first-child\n" + page)
    write(b"\x01*:nth-child(-n+3) div\n<template>" + page + b"</template>")
    # The round trip with scripting (noscript's raw text written literally),
    # and an HTML mglyph foster-parented into an mtext, which parses back as
    # MathML, empty and with content that then moves.
    write(b"\x04<noscript><b>&amp;<</noscript><p title='<>'>")
    write(b"\x00<math><mtext><table><mglyph></table><malignmark>")
    write(b"\x04<math><mi><table><mglyph><span>x<mglyph>")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    testdata, out = sys.argv[1], sys.argv[2]
    for sub in ("url", "encoding", "html5lib-tests"):
        if not os.path.isdir(os.path.join(testdata, sub)):
            sys.exit(f"make_corpora: no {sub}/ in {testdata}: the conformance data is missing")
    url_seeds(testdata, writer(out, "fuzz_url"))
    decoder_seeds(writer(out, "fuzz_decoders"))
    response_text_seeds(testdata, writer(out, "fuzz_response_text"))
    proxy_seeds(writer(out, "fuzz_proxy_settings"))
    tunnel_seeds(writer(out, "fuzz_tunnel_reply"))
    http_seeds(writer(out, "fuzz_http_response"))
    html_seeds(testdata, writer(out, "fuzz_html"))


if __name__ == "__main__":
    main()
