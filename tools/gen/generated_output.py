"""What every generator under tools/gen shares: its command line (--help,
the optional --check flag), and writing the generated files or, with --check,
failing unless each is exactly what would be written (the tests run every
generator that way)."""
import argparse
import os
import re
import sys


def take_check_flag(argv):
    """The arguments after the program's name, less --check, and whether it
    was given. --help (or -h) prints the generator's docstring, whose
    "usage:" line is the usage, and exits 0; an unknown option fails with the
    usage, never taken for a folder to write into."""
    import __main__
    doc = (__main__.__doc__ or "").strip("\n")
    usage = re.search(r"^usage:\s*(.*)$", doc, re.IGNORECASE | re.MULTILINE)
    parser = argparse.ArgumentParser(
        prog=os.path.basename(argv[0]),
        usage=usage.group(1) if usage else None,
        description=re.sub(r"^usage:.*\n?", "", doc, flags=re.IGNORECASE | re.MULTILINE),
        formatter_class=argparse.RawDescriptionHelpFormatter)
    # Each docstring says what --check and the paths are.
    parser.add_argument("--check", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("paths", nargs="*", metavar="PATH", help=argparse.SUPPRESS)
    parsed = parser.parse_args(argv[1:])
    return parsed.paths, parsed.check


def write_or_check(files, check, generator):
    """files maps each output path to its text. Writes them all, or with
    check fails naming every one that is missing or differs."""
    if check:
        stale = []
        for path, text in sorted(files.items()):
            try:
                with open(path, encoding="utf-8", newline="") as f:
                    current = f.read()
            except OSError:
                current = None
            if current != text:
                stale.append(path)
        if stale:
            sys.exit("out of date: %s; rerun tools/gen/%s" % (", ".join(stale), generator))
        print("current: %s" % ", ".join(sorted(files)))
        return
    for path, text in files.items():
        os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write(text)
