// html-tree [--script-off] [--fragment CONTEXT] FILE
// Parses FILE as an HTML document, or as a fragment in CONTEXT ("td",
// "svg path", "math mi"), and prints the tree in the html5lib
// tree-construction format. FILE is read as the program reads a page with
// no charset: decoded by the Encoding Standard's decode with UTF-8 as the
// fallback (a byte order mark picks UTF-8 or UTF-16; malformed bytes become
// U+FFFD), so any file gives the tree the program would build.
#include <iostream>
#include <string>
#include <string_view>

#include "encoding/encoding.h"
#include "html/html.h"
#include "tool_io.h"

namespace {
int usage(bool asked = false) {
  return tools::usage(
      "usage: html-tree [--script-off] [--fragment CONTEXT] FILE\n"
      "  CONTEXT is an HTML local name, or \"svg NAME\" or \"math NAME\"\n",
      asked);
}
}  // namespace

int main(int argc, char** argv) {
  html::parse_options options;
  bool fragment = false;
  std::string context, path;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--script-off") {
      options.scripting = false;
    } else if (arg == "--fragment" && i + 1 < argc) {
      fragment = true;
      context = argv[++i];
    } else if (const auto other = tools::take_other_argument(arg, path);
               other != tools::other_argument::file) {
      return usage(other == tools::other_argument::help);
    }
  }
  if (path.empty()) return usage();
  std::optional<std::string> input = tools::read_input("html-tree", path);
  if (!input) return 1;
  const std::string text = encoding::decode_owned(std::move(*input), encoding::encoding::utf_8);
  std::expected<html::document, html::parse_error> doc;
  if (fragment) {
    std::string_view name = context;
    html::element_namespace ns = html::element_namespace::html;
    if (name.starts_with("svg ")) {
      ns = html::element_namespace::svg;
      name.remove_prefix(4);
    } else if (name.starts_with("math ")) {
      ns = html::element_namespace::mathml;
      name.remove_prefix(5);
    }
    doc = html::parse_fragment(text, name, ns, options);
  } else {
    doc = html::parse_document(text, options);
  }
  if (!doc) {
    std::cerr << "html-tree: " << path << ": " << html::describe(doc.error()) << "\n";
    return 1;
  }
  return tools::write_output("html-tree", html::debug_dump(*doc)) ? 0 : 1;
}
