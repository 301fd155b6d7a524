// html-serialize [--script-off] [--fragment CONTEXT] [--body] FILE
// Parses FILE as html-tree does (html_input.h) and prints the HTML fragment
// serialization (WHATWG HTML 13.3) of what it built: for a document, the
// document node's children, doctype first; for a fragment, the parsed
// nodes; with --body, the inner HTML of the document's body. The bytes are
// the serialization exactly, with no line feed added.
#include <iostream>
#include <string>

#include "html/html.h"
#include "html_input.h"
#include "tool_io.h"

namespace {
int usage(bool asked = false) {
  const std::string text =
      std::string("usage: html-serialize [--body] ")
          .append(tools::html_input_usage)
          .append("\n")
          .append(tools::html_context_help)
          .append("  --body prints the body's inner HTML (not for a fragment)\n");
  return tools::usage(text, asked);
}

// The body element as the DOM has it: the html element's first child that
// is a body or a frameset.
html::node_id body_of(const html::document& doc) {
  for (html::node_id top = doc.first_child(doc.root()); top != html::no_node;
       top = doc.next_sibling(top)) {
    if (!doc.is(top, html::tag::html)) continue;
    for (html::node_id c = doc.first_child(top); c != html::no_node; c = doc.next_sibling(c)) {
      if (doc.is(c, html::tag::body) || doc.is(c, html::tag::frameset)) return c;
    }
  }
  return html::no_node;
}
}  // namespace

int main(int argc, char** argv) {
  tools::html_input input;
  bool body = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--body") {
      body = true;
      continue;
    }
    switch (tools::take_html_argument(argc, argv, i, input)) {
      case tools::html_argument::taken: break;
      case tools::html_argument::help: return usage(true);
      case tools::html_argument::wrong: return usage();
    }
  }
  if (input.path.empty() || (body && input.context)) return usage();
  const std::optional<html::document> doc = tools::parse_html_input("html-serialize", input);
  if (!doc) return 1;
  html::node_id from = input.context ? doc->fragment_root() : doc->root();
  if (body) {
    from = body_of(*doc);
    if (from == html::no_node) {
      std::cerr << "html-serialize: " << input.path << ": the document has no body\n";
      return 1;
    }
  }
  return tools::write_output("html-serialize", html::inner_html(*doc, from)) ? 0 : 1;
}
