// html-tree [--script-off] [--fragment CONTEXT] FILE
// Parses FILE as an HTML document, or as a fragment in CONTEXT ("td",
// "svg path", "math mi"), and prints the tree in the html5lib
// tree-construction format. FILE is read as the program reads a page with
// no charset (html_input.h), so any file gives the tree the program would
// build.
#include <iostream>
#include <string>

#include "html/html.h"
#include "html_input.h"
#include "tool_io.h"

namespace {
int usage(bool asked = false) {
  const std::string text = std::string("usage: html-tree ")
                               .append(tools::html_input_usage)
                               .append("\n")
                               .append(tools::html_context_help);
  return tools::usage(text, asked);
}
}  // namespace

int main(int argc, char** argv) {
  tools::html_input input;
  for (int i = 1; i < argc; ++i) {
    switch (tools::take_html_argument(argc, argv, i, input)) {
      case tools::html_argument::taken: break;
      case tools::html_argument::help: return usage(true);
      case tools::html_argument::wrong: return usage();
    }
  }
  if (input.path.empty()) return usage();
  const std::optional<html::document> doc = tools::parse_html_input("html-tree", input);
  if (!doc) return 1;
  return tools::write_output("html-tree", html::debug_dump(*doc)) ? 0 : 1;
}
