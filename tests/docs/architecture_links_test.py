#!/usr/bin/python3
"""docs/ARCHITECTURE.md's map of the folders against the CMake files.

    architecture_links_test.py SOURCE_DIR

The map under "## The shape of it" gives one line per folder of lib/ and
src/ (and one for the program, `authorsift`), with after its arrow every
folder its libraries link. This reads every add_library, add_executable and
target_link_libraries of lib/*/CMakeLists.txt and src/*/CMakeLists.txt,
counts each of a folder's targets as the folder, leaves out the libraries
from outside the project, and fails unless the map says exactly that, with
every arrow pointing to a line below its own.
"""
import glob
import os
import re
import sys

ARROW = "──►"


def cmake_links(source):
    """{folder: set of folders it links}; the executable counts as its name."""
    owner = {}   # target -> folder (or the executable's own name)
    links = {}   # target -> the targets it names
    for path in sorted(glob.glob(os.path.join(source, "lib", "*", "CMakeLists.txt")) +
                       glob.glob(os.path.join(source, "src", "*", "CMakeLists.txt"))):
        folder = os.path.relpath(os.path.dirname(path), source)
        with open(path, encoding="utf-8") as f:
            text = re.sub(r"#[^\n]*", "", f.read())
        for kind, body in re.findall(r"\b(add_library|add_executable|target_link_libraries)"
                                     r"\s*\(([^)]*)\)", text):
            words = body.split()
            if kind == "target_link_libraries":
                links.setdefault(words[0], set()).update(
                    w for w in words[1:] if w not in ("PUBLIC", "PRIVATE", "INTERFACE"))
            else:
                owner[words[0]] = words[0] if kind == "add_executable" else folder
    folders = {f: set() for f in owner.values()}
    for target, named in links.items():
        for other in named:
            if other in owner and owner[other] != owner[target]:
                folders[owner[target]].add(owner[other])
    return folders


def documented_links(architecture):
    """[(folder, set of folders)] in the map's order."""
    with open(architecture, encoding="utf-8") as f:
        text = f.read()
    section = text.split("## The shape of it", 1)[1]
    block = re.search(r"\n((?:    [^\n]*\n)+)", section).group(1)
    lines = []
    for line in block.splitlines():
        name, _, rest = line.strip().partition(ARROW)
        folder = name.split()[0]
        lines.append((folder, {t.strip() for t in rest.split(",") if t.strip()}))
    return lines


def main():
    source = sys.argv[1]
    actual = cmake_links(source)
    documented = documented_links(os.path.join(source, "docs", "ARCHITECTURE.md"))
    problems = []
    shown = dict(documented)
    if len(shown) != len(documented):
        problems.append("a folder has two lines in the map")
    for folder in sorted(set(actual) | set(shown)):
        if folder not in shown:
            problems.append("%s: missing from the map; it links %s" % (
                folder, ", ".join(sorted(actual[folder])) or "nothing"))
        elif folder not in actual:
            problems.append("%s: in the map, but no CMakeLists.txt defines it" % folder)
        elif shown[folder] != actual[folder]:
            problems.append("%s: the map shows %s; CMake links %s" % (
                folder, ", ".join(sorted(shown[folder])) or "nothing",
                ", ".join(sorted(actual[folder])) or "nothing"))
    order = [folder for folder, _ in documented]
    for i, (folder, targets) in enumerate(documented):
        for t in sorted(targets):
            if t in order and order.index(t) <= i:
                problems.append("%s ──► %s points up the map" % (folder, t))
    for p in problems:
        print("docs/ARCHITECTURE.md, The shape of it: " + p)
    if problems:
        return 1
    print("the map's %d lines match the CMake files" % len(documented))
    return 0


if __name__ == "__main__":
    sys.exit(main())
