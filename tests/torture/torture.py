#!/usr/bin/python3
"""Torture runs: the real authorsift binary with allocations, descriptors or
threads failing, one run per failure point.

    torture.py --binary build/authorsift --preload build/tests/torture/libfail_alloc.so
               [--mode once|from] [--step S | --sample K] [--edges 1000] [--jobs 2]
               [--leak-check] [--resources] [--walk literal|proxy-name|direct] [--keep]
    torture.py --binary ... --preload ... [--walk W] [--mode M] --trace N

--trace N makes one run failing the N-th allocation (with the --walk and
--mode of the run that found it) and shows where it was made. The run's
folder under the temporary directory is removed on every way out, a failed
run's included, unless --keep is given.

A local TLS site for github.com and a CONNECT proxy in front of it, inside a
fresh network and mount namespace (the end-to-end peers, tests/e2e), serve a
short walk. --walk says how the binary reaches them: "literal" through the
proxy at 127.0.0.1; "proxy-name" through the proxy by a name that a hosts
file of the namespace maps to 127.0.0.1, so every page resolves it with
getaddrinfo on the resolver's thread; "direct" with no proxy, github.com
mapped to 127.0.0.1 the same way and the site on port 443. The walk: issue 2000 is a realistic page (the benchmark kit's generator) with
the watched name, issue 2001 another one without it, in windows-1252 and
chunked, and issue 2002 is answered by a closed connection. So a run with
nothing failing prints one finding line and ends with status 101 and the
request error of issue 2002: the planned end.

Allocations: a first run counts them (FAIL_ALLOC_COUNT_FILE); then one run
per N fails the N-th allocation (--mode once: only it; from: it and all
after). N covers every value from 1 to the count, or with --step S every
S-th value plus all of the first and last --edges values, or with --sample K
about K values spread evenly (first and last 100 included); and always every
allocation the run with nothing failing made off the first thread (the
resolver's, FAIL_ALLOC_THREAD_FILE). Each run must
end in one of two ways:

  - as planned: the finding line, status 101, the planned diagnostic;
  - status 101 with one diagnostic line whose cause says "out of memory"
    (or "malloc failure", OpenSSL's words for the same), the finding lines
    written before it whole and in order, "Done!" absent.

In the walks by name a third end is allowed: status 101 with the system's
words for a temporary failure (RESOLVER_WORDS), which is what glibc's
getaddrinfo says when it cannot open the hosts file for lack of memory, and
pthread_create when it cannot allocate the resolver thread's TLS.

A signal, another status, a run past the deadline, a lost or garbled line,
or any other diagnostic is a fault; the faults are listed and the run fails.
The one exception is a known fault of the C library (C_LIBRARY_FAULTS: glibc
killing the process inside getaddrinfo when memory runs out as it first sets
up its NSS database), told apart by a second run with the failed
allocation's backtrace, and listed on its own.
--leak-check says the binary is built with LeakSanitizer: a leak report
(status 23) is a fault too (with --preload built-in, for a program that has
the failing allocator linked in).

--resources instead runs the descriptor and thread torture: RLIMIT_NOFILE
from 4 up, and the k-th pthread_create failing (the resolver's thread: the
literal walk's proxy is named "localhost" for these runs), each run ending
as planned or with status 101 and a builder or request error that carries
the operating system's message.
"""
import argparse
import concurrent.futures
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import corpus  # noqa: E402
import e2e  # noqa: E402

# Two fetch deadlines of 30 s and room to start and stop.
RUN_DEADLINE = 75
ADDRESS = corpus.ADDRESS
LEAK_STATUS = 23
OOM_WORDS = ("out of memory", "malloc failure")
WALKS = ("literal", "proxy-name", "direct")
PROXY_NAME = "proxy.torture.test"
PLANNED_ERROR = ("error sending request for url (%s): connection closed before message completed"
                 % (ADDRESS % 2002))


def kit_generator():
    path = os.path.join(ROOT, "bench", "scan_kit", "issue_pages.py")
    if not os.path.exists(path):
        sys.exit("torture: the benchmark kit's page generator is missing: %s" % path)
    import importlib.util
    loader_spec = importlib.util.spec_from_file_location("kit_corpus", path)
    module = importlib.util.module_from_spec(loader_spec)
    loader_spec.loader.exec_module(module)
    return module


def walk_pages():
    """{path: answer} for issues 2000..2002 and the output a run prints."""
    kit = kit_generator()
    found, _ = kit.Gen("torture", 2000).page(60 * 1024, match=True, near=True, ncomments=6)
    missed, _ = kit.Gen("torture", 2001).page(40 * 1024, match=False, near=True, ncomments=4)
    legacy = missed.replace("<meta charset=\"utf-8\">", "<meta charset=\"windows-1252\">")
    pages = {
        corpus.PATH % 2000: (200, [("Content-Type", "text/html; charset=utf-8")],
                             found.encode("utf-8")),
        corpus.PATH % 2001: (200, [("Content-Type", "text/html; charset=windows-1252"),
                                   ("Transfer-Encoding", "chunked")],
                             legacy.encode("cp1252", "xmlcharrefreplace")),
        corpus.PATH % 2002: ("close", [], b""),
    }
    return pages, [ADDRESS % 2000]


def start_walk(w, walk, pages):
    """Starts the walk's peers. Returns the binary's environment, and the
    same with the proxy or site reached by name (for the thread runs)."""
    if walk == "direct":
        e2e.map_site_host(w.folder, ["127.0.0.1"])
        w.site(pages=pages, port=443)
        env = w.env()
        return env, env
    proxy = w.proxy("proxy", w.site(pages=pages))
    if walk == "proxy-name":
        e2e.map_site_host(w.folder, ["127.0.0.1"], name=PROXY_NAME)
        env = w.env(HTTPS_PROXY="http://%s:%d" % (PROXY_NAME, proxy.port))
        return env, env
    return (w.env(HTTPS_PROXY="http://127.0.0.1:%d" % proxy.port),
            w.env(HTTPS_PROXY="http://localhost:%d" % proxy.port))


class outcome:
    def __init__(self, n, rc, out, err, seconds, timed_out=False):
        self.n, self.rc, self.out, self.err = n, rc, out, err
        self.seconds, self.timed_out = seconds, timed_out

    def describe(self):
        what = "timed out" if self.timed_out else (
            "signal %d" % -self.rc if self.rc < 0 else "status %d" % self.rc)
        return "N=%s: %s after %.1f s\n  stdout: %r\n  stderr: %r" % (
            self.n, what, self.seconds, self.out[-600:], self.err[-1500:])


def run(binary, env, n=None, limits=None):
    started = time.monotonic()

    def limit():
        for which, value in (limits or {}).items():
            resource.setrlimit(which, (value, value))

    try:
        p = subprocess.run([binary], env=env, stdin=subprocess.DEVNULL, capture_output=True,
                           timeout=RUN_DEADLINE, preexec_fn=limit if limits else None)
    except subprocess.TimeoutExpired as e:
        return outcome(n, None, (e.stdout or b"").decode("utf-8", "replace"),
                       (e.stderr or b"").decode("utf-8", "replace"),
                       time.monotonic() - started, timed_out=True)
    return outcome(n, p.returncode, p.stdout.decode("utf-8", "replace"),
                   p.stderr.decode("utf-8", "replace"), time.monotonic() - started)


def finding_lines_intact(out, expected_lines):
    """stdout is whole lines, each in order a prefix of the planned ones."""
    if out and not out.endswith("\n"):
        return False
    lines = out.splitlines()
    return lines == expected_lines[:len(lines)]


def one_diagnostic(err):
    lines = err.splitlines()
    return len(lines) == 1 and err.endswith("\n") and lines[0].startswith("authorsift: ")


def judge_run(o, expected_lines, failure_said, what_it_must_say, leak_check=False):
    """None when the run ended as planned, or with status 101 and one
    diagnostic for which failure_said(diagnostic) holds, the finding lines
    before it whole; else what is wrong."""
    if o.timed_out:
        return "ran past the deadline"
    if leak_check and o.rc == LEAK_STATUS:
        return "signal" if died_by_signal(o) else "LeakSanitizer found a leak"
    if o.rc != 101:
        return "signal" if o.rc < 0 else "exit status %d" % o.rc
    if not one_diagnostic(o.err):
        return "not one diagnostic line"
    if o.out == "".join(l + "\n" for l in expected_lines) and PLANNED_ERROR in o.err:
        return None
    if not finding_lines_intact(o.out, expected_lines):
        return "finding lines lost or garbled"
    if not failure_said(o.err):
        return "diagnostic does not say " + what_it_must_say
    return None


# The system's words for memory running out where the walks by name meet
# it, as the client gets them: glibc's getaddrinfo, when its NSS "files"
# module cannot open the hosts file, goes on to DNS (unreachable in the
# namespace) and says the first (where it leaves ENOMEM in errno the client
# says "out of memory"); pthread_create, when the new thread's TLS cannot be
# allocated, returns EAGAIN.
RESOLVER_WORDS = ("dns error: Temporary failure in name resolution",
                  "dns error: cannot start the resolver thread: Resource temporarily unavailable")

# Faults of the C library itself (glibc 2.36), met only in the walks by name:
# the first getaddrinfo of a process sets up the NSS database, and an
# allocation failing there kills the process inside getaddrinfo. Each is
# known by the signal and by words of the failed allocation's backtrace or
# of glibc's own assertion, with getaddrinfo in that backtrace.
C_LIBRARY_FAULTS = (
    # (all of these words, one of these, what glibc did)
    (("__nss_database_get",), ("",), "the NSS database's state is not allocated and is used"),
    # The assertion's text, or glibc's words when it cannot allocate that.
    (("__getdelim",), ("nss_database_reload_1: Assertion", "Unexpected error."),
     "nsswitch.conf's getline fails and an assertion ends it"),
)


def judge_allocation_run(o, expected_lines, leak_check):
    return judge_run(o, expected_lines,
                     lambda err: any(w in err for w in OOM_WORDS + RESOLVER_WORDS),
                     "out of memory", leak_check)


def c_library_fault(args, base, o):
    """What glibc did, when a run killed by a signal died of one of
    C_LIBRARY_FAULTS (a run again with the failed allocation's backtrace
    shows it); else None."""
    if not isinstance(o.n, int) or not died_by_signal(o):
        return None
    traced = run(args.binary, dict(base, FAIL_ALLOC_AT=str(o.n), FAIL_ALLOC_MODE=args.mode,
                                   FAIL_ALLOC_TRACE="1"), o.n)
    for all_of, one_of, what in C_LIBRARY_FAULTS:
        if (died_by_signal(traced) and "getaddrinfo" in traced.err and
                all(w in traced.err for w in all_of) and any(w in traced.err for w in one_of)):
            return what
    return None


def died_by_signal(o):
    # Under LeakSanitizer a fatal signal is its report and its exit status.
    return o.rc is not None and (o.rc < 0 or (o.rc == LEAK_STATUS and "DEADLYSIGNAL" in o.err))


def allocation_points(count, step, sample, edges, off_first_thread=()):
    """The N to run: the first and last `edges`, every `step`-th (or about
    `sample` spread evenly), and every allocation made off the first thread
    (the resolver's: a few dozen a page, which an even spread would miss)."""
    if sample:
        edges = min(edges, 100)
        step = max(1, (count - 2 * edges) // max(1, sample - 2 * edges))
    points = set(n for n in off_first_thread if 1 <= n <= count)
    points |= set(range(1, min(count, edges) + 1))
    points |= set(range(max(1, count - edges + 1), count + 1))
    points |= set(range(1, count + 1, max(1, step)))
    return sorted(points), step, edges


def allocation_torture(args, w, env, expected_lines):
    base = dict(env)
    # "built-in": the program has the failing allocator linked in (the
    # LeakSanitizer build), and reads the same variables.
    if args.preload != "built-in":
        base["LD_PRELOAD"] = os.path.abspath(args.preload)
    if args.leak_check:
        # Full stacks (OpenSSL and the C++ runtime have no frame pointers),
        # which the suppressions of OpenSSL's own losses need.
        base["LSAN_OPTIONS"] = ("exitcode=%d:print_suppressions=0:fast_unwind_on_malloc=0:suppressions=%s"
                                % (LEAK_STATUS, os.path.join(HERE, "openssl_leaks.supp")))
    count_file = os.path.join(w.folder, "count")
    thread_file = os.path.join(w.folder, "off-first-thread")
    counted = run(args.binary, dict(base, FAIL_ALLOC_COUNT_FILE=count_file,
                                    FAIL_ALLOC_THREAD_FILE=thread_file), "none")
    problem = judge_allocation_run(counted, expected_lines, args.leak_check)
    if problem or PLANNED_ERROR not in counted.err:
        sys.exit("torture: the run with nothing failing did not end as planned (%s):\n%s"
                 % (problem or "another error", counted.describe()))
    with open(count_file) as f:
        count = int(f.read())
    with open(thread_file) as f:
        off_first_thread = sorted(int(line) for line in f)
    points, step, edges = allocation_points(count, args.step, args.sample, args.edges,
                                            off_first_thread)
    if args.points:
        points = sorted(int(n) for n in args.points.split(","))
    if args.limit:
        points = points[:args.limit]
    print("torture: the walk makes %d allocations (run with nothing failing: %.2f s), %d of "
          "them off the first thread; %d runs, mode %s, N = 1..%d and %d..%d and those off the "
          "first thread every one, step %d between"
          % (count, counted.seconds, len(off_first_thread), len(points), args.mode,
             min(count, edges), max(1, count - edges + 1), count, step), flush=True)

    def one(n):
        e = dict(base, FAIL_ALLOC_AT=str(n), FAIL_ALLOC_MODE=args.mode)
        return run(args.binary, e, n)

    known = {}

    def judge(o):
        problem = judge_allocation_run(o, expected_lines, args.leak_check)
        if problem == "signal":
            what = c_library_fault(args, base, o)
            if what:
                known[o.n] = what
                return None
        return problem

    def kind(o):
        if o.n in known:
            return "C library faults"
        if PLANNED_ERROR in o.err:
            return "planned"
        return "system's words" if any(w in o.err for w in RESOLVER_WORDS) else "out of memory"

    faults = sweep(points, one, judge, args, base, kind)
    for n, what in sorted(known.items()):
        print("torture: C library fault, not this program's: N=%d: glibc's getaddrinfo: %s"
              % (n, what))
    return faults


def sweep(points, one, judge, args, base, kind=None):
    faults, tally, started = [], {}, time.monotonic()
    done = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for o in pool.map(one, points):
            done += 1
            problem = judge(o)
            if problem:
                faults.append((problem, o))
                print("torture: FAULT (%s) %s" % (problem, o.describe()), flush=True)
            else:
                k = kind(o) if kind else "planned" if PLANNED_ERROR in o.err else "out of memory"
                tally[k] = tally.get(k, 0) + 1
            if done % 500 == 0:
                print("torture: %d/%d runs, %d faults, %.0f s" % (
                    done, len(points), len(faults), time.monotonic() - started), flush=True)
    print("torture: %d runs in %.0f s: %s; %d faults" % (
        len(points), time.monotonic() - started,
        ", ".join("%d %s" % (v, k) for k, v in sorted(tally.items())), len(faults)))
    # A trace of where the first few faults failed their allocation.
    for problem, o in faults[:3]:
        if isinstance(o.n, int) and "FAIL_ALLOC_AT" in os.environ.get("TORTURE_TRACE", "FAIL_ALLOC_AT"):
            traced = run(args.binary, dict(base, FAIL_ALLOC_AT=str(o.n), FAIL_ALLOC_MODE=args.mode,
                                           FAIL_ALLOC_TRACE="1"), o.n)
            print("torture: trace of N=%d:\n%s" % (o.n, traced.err[-6000:]))
    return faults


def decode_trace(binary, text):
    """The binary's frames of a backtrace as functions and lines (addr2line)."""
    import re
    out = []
    for line in text.splitlines():
        m = re.search(r"%s\(\+(0x[0-9a-f]+)\)" % re.escape(os.path.basename(binary)), line)
        if not m:
            out.append(line)
            continue
        names = subprocess.run(["addr2line", "-e", binary, "-f", "-C", "-i", m.group(1)],
                               capture_output=True, text=True).stdout.splitlines()
        for name, where in zip(names[0::2], names[1::2]):
            out.append("  %s  %s" % (name[:90], where))
    return "\n".join(out)


# --- descriptors and threads -------------------------------------------------

OS_WORDS = ("Too many open files", "Resource temporarily unavailable")


def judge_resource_run(o, expected_lines):
    return judge_run(
        o, expected_lines,
        lambda err: ("builder error" in err or "error sending request" in err) and
        any(w in err for w in OS_WORDS),
        "a builder or request error with the system's message")


def resource_torture(args, by_name, expected_lines):
    faults = []
    # Descriptors: the walk needs a handful at a time; from 4 (the standard
    # streams and one more: with 3 the dynamic loader cannot even open the
    # program's libraries) up to where it runs as planned.
    rows = []
    for limit in range(4, 17):
        o = run(args.binary, by_name, "RLIMIT_NOFILE=%d" % limit, {resource.RLIMIT_NOFILE: limit})
        problem = judge_resource_run(o, expected_lines)
        rows.append((limit, o))
        print("torture: RLIMIT_NOFILE=%-2d status %s: %s" % (
            limit, o.rc, (o.err.splitlines() or [""])[0][-160:]), flush=True)
        if problem:
            faults.append((problem, o))
            print("torture: FAULT (%s) %s" % (problem, o.describe()), flush=True)
    # Threads: the k-th pthread_create of the walk fails; the proxy's or the
    # site's name is resolved on a thread of its own for every page.
    preload = dict(by_name, LD_PRELOAD=os.path.abspath(args.preload))
    for k in range(1, 5):
        o = run(args.binary, dict(preload, FAIL_THREAD_AT=str(k)), "FAIL_THREAD_AT=%d" % k)
        problem = judge_resource_run(o, expected_lines)
        print("torture: FAIL_THREAD_AT=%d status %s: %s" % (
            k, o.rc, (o.err.splitlines() or [""])[0][-160:]), flush=True)
        if problem:
            faults.append((problem, o))
            print("torture: FAULT (%s) %s" % (problem, o.describe()), flush=True)
    return faults


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--binary", required=True)
    ap.add_argument("--preload", required=True)
    ap.add_argument("--mode", choices=["once", "from"], default="once")
    ap.add_argument("--step", type=int, default=1)
    ap.add_argument("--sample", type=int, default=0)
    ap.add_argument("--edges", type=int, default=1000)
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--limit", type=int, default=0, help="stop after this many runs")
    ap.add_argument("--points", help="only these N, comma-separated (to run a fault again)")
    ap.add_argument("--leak-check", action="store_true")
    ap.add_argument("--resources", action="store_true")
    ap.add_argument("--walk", choices=WALKS, default="literal")
    ap.add_argument("--trace", type=int, metavar="N",
                    help="one run failing the N-th allocation, with its backtrace")
    ap.add_argument("--keep", action="store_true",
                    help="keep the run's folder, and each fault's standard error in it")
    args = ap.parse_args()
    args.binary = os.path.abspath(args.binary)
    for path in (args.binary, args.preload):
        if path != "built-in" and not os.path.exists(path):
            sys.exit("torture: missing %s" % path)
    e2e.enter_namespace(sys.argv[1:])

    # The run's folder (certificates, the peers' files) goes on every way out,
    # a failure's included; --keep keeps it, with each fault's standard error.
    folder = tempfile.mkdtemp(prefix="authorsift-torture-")
    try:
        return torture(args, folder)
    finally:
        if args.keep:
            print("torture: files kept in %s" % folder)
        else:
            shutil.rmtree(folder, ignore_errors=True)


def torture(args, folder):
    w = e2e.world(folder)
    try:
        pages, expected_lines = walk_pages()
        env, by_name = start_walk(w, args.walk, pages)
        if args.trace:
            o = run(args.binary, dict(env, LD_PRELOAD=os.path.abspath(args.preload),
                                      FAIL_ALLOC_AT=str(args.trace), FAIL_ALLOC_MODE=args.mode,
                                      FAIL_ALLOC_TRACE="1"), args.trace)
            print(decode_trace(args.binary, o.err))
            print(o.describe().split("\n")[0])
            return 0
        if args.resources:
            faults = resource_torture(args, by_name, expected_lines)
        else:
            faults = allocation_torture(args, w, env, expected_lines)
    finally:
        w.close()
    if faults:
        if args.keep:
            for _, o in faults:
                with open(os.path.join(folder, "fault-%s.err" % o.n), "w") as f:
                    f.write(o.err)
        print("torture: FAILED: %d faults, each shown above%s" % (
            len(faults), " (its whole standard error in fault-N.err)" if args.keep
            else "; --keep keeps each one's whole standard error"))
        return 1
    print("torture: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
