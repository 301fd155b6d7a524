#!/usr/bin/env python3
"""The html-tokens tool against html5lib tokenizer cases: its JSON must be
the suite's own form, tokens and errors alike, for every case of the files
below in each of their initial states (the tokenizer itself is held to every
file by html_tokenizer_test; this checks what the tool adds: reading the
file, the options, merging characters and writing JSON).

usage: html_tokens_tool_test.py HTML_TOKENS TESTDATA_DIR
"""
import json
import os
import subprocess
import sys
import tempfile

FILES = ["contentModelFlags.test", "domjs.test", "escapeFlag.test", "entities.test", "test1.test",
         "test2.test", "test4.test", "unicodeChars.test"]


def merged(tokens):
    out = []
    for tok in tokens:
        if tok[0] == "Character" and out and out[-1][0] == "Character":
            out[-1] = ["Character", out[-1][1] + tok[1]]
        else:
            out.append(list(tok))
    return out


def error_set(errors):
    return sorted((e["code"], e["line"], e["col"]) for e in errors)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    tool, testdata = sys.argv[1:]
    suite = os.path.join(testdata, "html5lib-tests", "tokenizer")
    if not os.path.isdir(suite):
        sys.exit("tokenizer test data missing: %s (tests/data/README.md says what belongs there)" % suite)
    runs = failures = 0
    with tempfile.TemporaryDirectory(prefix="html-tokens-") as tmp:
        for name in FILES:
            with open(os.path.join(suite, name), encoding="utf-8") as f:
                tests = json.load(f)["tests"]
            for test in tests:
                if test.get("doubleEscaped"):
                    continue  # inputs that need a second unescaping; the tokenizer test has them
                path = os.path.join(tmp, "input.html")
                with open(path, "w", encoding="utf-8", newline="") as f:
                    f.write(test["input"])
                for state in test.get("initialStates", ["Data state"]):
                    runs += 1
                    cmd = [tool, "--state", state]
                    if "lastStartTag" in test:
                        cmd += ["--last-start-tag", test["lastStartTag"]]
                    r = subprocess.run(cmd + [path], stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
                    try:
                        got = json.loads(r.stdout.decode("utf-8"))
                        ok = (r.returncode == 0 and merged(got["output"]) == merged(test["output"]) and
                              error_set(got["errors"]) == error_set(test.get("errors", [])))
                    except (ValueError, KeyError, UnicodeDecodeError) as e:
                        got, ok = "unreadable output (%s): %r" % (e, r.stdout[:200]), False
                    if not ok:
                        failures += 1
                        if failures <= 10:
                            print("FAIL %s: %s [%s]\n  expected %s %s\n  got %s" % (
                                name, test["description"], state, test["output"], test.get("errors", []), got))
    print("html-tokens: %d of %d runs match" % (runs - failures, runs))
    return 1 if failures or runs == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
