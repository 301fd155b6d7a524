#!/usr/bin/python3
"""The developer tools' command lines, as a newcomer first meets them.

    tools_command_line_test.py TOOLS_DIR GEN_DIR

Every tool in TOOLS_DIR (the built html-tree, html-serialize, html-tokens, url-parse,
decode-text) and every generator in GEN_DIR answers --help with its usage on
standard output and status 0, and an unknown option with its usage on
standard error and status 2; a generator asked for --help writes nothing,
neither where it runs nor beside itself. html-tree on a file it cannot read
says the system's reason.
"""
import os
import subprocess
import sys
import tempfile

TOOLS = ["html-tree", "html-serialize", "html-tokens", "url-parse", "decode-text"]
GENERATORS = ["gen_tags.py", "gen_named_references.py", "gen_encoding_tables.py"]

failures = []


def expect(condition, what, result):
    if not condition:
        failures.append("%s\n  status %d\n  stdout %r\n  stderr %r" % (
            what, result.returncode, result.stdout[-500:], result.stderr[-500:]))


def listing(folder):
    """The names in `folder`, Python's byte-code cache aside."""
    return sorted(n for n in os.listdir(folder) if n != "__pycache__")


def run(command, cwd):
    return subprocess.run(command, cwd=cwd, stdin=subprocess.DEVNULL, capture_output=True,
                          text=True, timeout=60)


def main():
    tools_dir, gen_dir = sys.argv[1:3]
    commands = [[os.path.join(tools_dir, t)] for t in TOOLS]
    commands += [[sys.executable, os.path.join(gen_dir, g)] for g in GENERATORS]
    gen_before = listing(gen_dir)
    with tempfile.TemporaryDirectory(prefix="tools-command-line-") as cwd:
        for command in commands:
            name = os.path.basename(command[-1])
            for flag in ("--help", "-h"):
                r = run(command + [flag], cwd)
                expect(r.returncode == 0 and r.stdout.lower().startswith("usage: ")
                       and r.stderr == "", "%s %s: usage on stdout, status 0" % (name, flag), r)
            r = run(command + ["--no-such-option"], cwd)
            expect(r.returncode == 2 and r.stdout == "" and "usage: " in r.stderr.lower(),
                   "%s --no-such-option: usage on stderr, status 2" % name, r)
        expect(listing(cwd) == [], "the runs wrote into their working folder: %s" % listing(cwd),
               subprocess.CompletedProcess([], 0, "", ""))

        html_tree = os.path.join(tools_dir, "html-tree")
        for path, reason in ((os.path.join(cwd, "missing.html"), "No such file or directory"),
                             (cwd, "Is a directory")):
            r = run([html_tree, path], cwd)
            expect(r.returncode == 1 and r.stdout == ""
                   and r.stderr == "html-tree: cannot %s %s: %s\n" % (
                       "open" if reason.startswith("No") else "read", path, reason),
                   "html-tree %s: the system's reason" % path, r)
    expect(listing(gen_dir) == gen_before, "a generator wrote beside itself: %s" % sorted(
        set(listing(gen_dir)) - set(gen_before)), subprocess.CompletedProcess([], 0, "", ""))

    for f in failures:
        print("FAILED: " + f)
    print("%d of the tools' command-line checks failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
