#!/bin/sh
# html-tree reads its file as a page is read: malformed bytes become U+FFFD
# and a UTF-16 byte order mark is honoured.  Usage: decodes_input_test.sh HTML_TREE
set -eu
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf 'a\377b' > "$dir/bad.html"
printf '\377\376x\000' > "$dir/utf16.html"
expect() {  # FILE EXPECTED_DUMP
  got=$("$tool" --fragment p "$1")
  if [ "$got" != "$2" ]; then
    printf 'html-tree %s gave:\n%s\nexpected:\n%s\n' "$1" "$got" "$2" >&2
    exit 1
  fi
}
expect "$dir/bad.html" "$(printf '| "a\357\277\275b"')"
expect "$dir/utf16.html" '| "x"'
