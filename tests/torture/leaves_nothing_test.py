#!/usr/bin/python3
"""A failed torture run leaves nothing in the temporary directory, and one
with --keep keeps its folder and says where.

    leaves_nothing_test.py PRELOAD

Runs torture.py with /bin/false as the program, whose first run (nothing
failing) cannot end as planned, so the torture stops there with a failure;
TMPDIR is a fresh folder of this test's own. Needs root, as torture.py.
"""
import os
import subprocess
import sys
import tempfile

TORTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "torture.py")


def failed_run(tmp, *extra):
    result = subprocess.run([sys.executable, TORTURE, "--binary", "/bin/false", "--preload",
                             sys.argv[1], "--sample", "1", *extra],
                            env=dict(os.environ, TMPDIR=tmp), capture_output=True, text=True,
                            timeout=120)
    return result, sorted(os.listdir(tmp))


def main():
    problems = []
    with tempfile.TemporaryDirectory(prefix="torture-leaves-nothing-") as top:
        for keep in (False, True):
            tmp = os.path.join(top, "keep" if keep else "plain")
            os.mkdir(tmp)
            result, left = failed_run(tmp, *(["--keep"] if keep else []))
            said = "\n  stdout %r\n  stderr %r" % (result.stdout[-800:], result.stderr[-800:])
            if result.returncode == 0:
                problems.append("torture.py passed with /bin/false as the program" + said)
            if not keep and left:
                problems.append("a failed run left %s in TMPDIR" % left + said)
            if keep and not (len(left) == 1 and os.path.join(tmp, left[0]) in result.stdout):
                problems.append("with --keep: TMPDIR holds %s, and stdout should name the "
                                "one folder kept" % left + said)
    for p in problems:
        print("FAILED: " + p)
    if not problems:
        print("a failed torture run leaves nothing behind; --keep keeps and names its folder")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
