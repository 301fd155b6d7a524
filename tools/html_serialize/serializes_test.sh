#!/bin/sh
# html-serialize prints the document, a fragment or the body, parsed with
# scripting or without it.  Usage: serializes_test.sh HTML_SERIALIZE
set -eu
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf '<!DOCTYPE html><title>a&amp;b</title><p title=">">x<noscript><i>&lt;</noscript>' > "$dir/page.html"
printf 'a\377<td>b' > "$dir/cell.html"
expect() {  # EXPECTED ARGUMENTS...
  want=$1
  shift
  got=$("$tool" "$@")
  if [ "$got" != "$want" ]; then
    printf 'html-serialize %s gave:\n%s\nexpected:\n%s\n' "$*" "$got" "$want" >&2
    exit 1
  fi
}
expect '<!DOCTYPE html><html><head><title>a&amp;b</title></head><body><p title="&gt;">x<noscript><i>&lt;</noscript></p></body></html>' \
  "$dir/page.html"
expect '<p title="&gt;">x<noscript><i>&lt;</noscript></p>' --body "$dir/page.html"
expect '<p title="&gt;">x<noscript><i>&lt;</i></noscript></p>' --script-off --body "$dir/page.html"
expect "$(printf 'a\357\277\275<td>b</td>')" --fragment tr "$dir/cell.html"
if "$tool" --body --fragment div "$dir/cell.html" 2>/dev/null; then
  echo 'html-serialize took --body with --fragment' >&2
  exit 1
fi
