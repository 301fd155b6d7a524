"""What every generator under tools/gen shares: the optional --check flag, and
writing the generated files or, with --check, failing unless each is exactly
what would be written (the tests run every generator that way)."""
import os
import sys


def take_check_flag(argv):
    """The arguments after the program's name, less a leading --check, and
    whether it was given."""
    args = list(argv[1:])
    check = bool(args) and args[0] == "--check"
    return (args[1:] if check else args), check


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
