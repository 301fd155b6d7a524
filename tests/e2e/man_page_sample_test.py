#!/usr/bin/python3
"""The diagnostic that docs/authorsift.1 shows is the one the program writes.

    man_page_sample_test.py --binary build/authorsift

The page's EXIT STATUS section shows the line a run without a network
writes (the first .EX block after "After a failure"); this runs the real
binary that way, inside a fresh network and mount namespace with only
loopback up, no proxy variables, and a resolver that has no server to ask,
and compares its standard error with the sample, exactly. The page breaks
the sample only at spaces, so its lines are joined by one. Needs root.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402

MAN_PAGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs",
                        "authorsift.1")


def man_page_sample(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    after = text.split("After a failure", 1)
    e2e.check(len(after) == 2, "%s: no paragraph \"After a failure\"" % path)
    block = re.search(r"^\.EX\n(.*?)^\.EE$", after[1], re.MULTILINE | re.DOTALL)
    e2e.check(block is not None, "%s: no .EX block after \"After a failure\"" % path)
    roff = " ".join(line.strip() for line in block.group(1).splitlines())
    # The escapes such a line holds: \- a hyphen, \& nothing, \e a backslash.
    return roff.replace("\\-", "-").replace("\\&", "").replace("\\e", "\\")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", required=True)
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    try:
        sample = man_page_sample(MAN_PAGE)
    except e2e.failure as e:
        print("man page sample: FAILED: %s" % e)
        return 1
    e2e.enter_namespace(sys.argv[1:])
    with tempfile.TemporaryDirectory(prefix="authorsift-man-page-") as folder:
        # Nothing answers name lookups: no entry in the hosts file, and a
        # name server on loopback where nothing listens.
        e2e.map_site_host(folder, [])
        resolv = os.path.join(folder, "resolv.conf")
        with open(resolv, "w") as f:
            f.write("nameserver 127.0.0.1\n")
        subprocess.run(["mount", "--bind", resolv, "/etc/resolv.conf"], check=True)
        result = e2e.run_binary(binary, {})
    # The build names the step's file relative to the checkout. Under
    # ccache with base_dir set, an object it hands back from its cache can
    # hold the name relative to the build folder of the compile that made
    # it (seen with ccache 4.7 after a change of the prefix maps alone):
    # "../src/main/scan.cpp" is the same place.
    said = re.sub(r"^(authorsift: scan aborted at )(?:\.\./)+", r"\1", result.err)
    if result.rc != 101 or result.out != "" or said != sample + "\n":
        print("man page sample: FAILED: docs/authorsift.1 shows\n%s\nthe program wrote %s" % (
            sample, result.describe()))
        return 1
    print("man page sample: the program writes what docs/authorsift.1 shows")
    return 0


if __name__ == "__main__":
    sys.exit(main())
