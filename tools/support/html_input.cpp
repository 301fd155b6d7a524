/*
 * Implements the arguments and input reading shared by html-tree and html-serialize.
 * take_html_argument is called once per argv entry and fills an html_input. parse_html_input then
 * reads the named file through tool_io, decodes it and parses it as a document, or as a fragment
 * when a context was given. read_fragment_context splits that context into a namespace and a local
 * name.
 */
#include "html_input.h"

#include <iostream>
#include <string_view>

#include "encoding/encoding.h"
#include "tool_io.h"

namespace tools {

html_argument take_html_argument(int argc, char** argv, int& i, html_input& input) {
  const std::string_view arg = argv[i];
  if (arg == "--script-off") {
    input.options.scripting = false;
    return html_argument::taken;
  }
  // When "--fragment" is the last argument it falls through to take_other_argument, which refuses
  // it because it starts with '-'.
  if (arg == "--fragment" && i + 1 < argc) {
    input.context = argv[++i];
    return html_argument::taken;
  }
  switch (take_other_argument(arg, input.path)) {
    case other_argument::file: return html_argument::taken;
    case other_argument::help: return html_argument::help;
    case other_argument::wrong: break;
  }
  return html_argument::wrong;
}

fragment_context read_fragment_context(std::string_view spelled) {
  // For example, "svg path" gives local name "path" in the SVG namespace. The name is a view into
  // `spelled`, so it lives only as long as that string does.
  if (spelled.starts_with("svg ")) return {spelled.substr(4), html::element_namespace::svg};
  if (spelled.starts_with("math ")) return {spelled.substr(5), html::element_namespace::mathml};
  return {spelled, html::element_namespace::html};
}

std::optional<html::document> parse_html_input(std::string_view tool, const html_input& input) {
  std::optional<std::string> bytes = read_input(tool, input.path);
  if (!bytes) return std::nullopt;
  // UTF-8 is only the fallback; a byte order mark can still pick UTF-8 or UTF-16.
  const std::string text = encoding::decode_owned(std::move(*bytes), encoding::encoding::utf_8);
  std::expected<html::document, html::parse_error> doc;
  if (input.context) {
    const fragment_context context = read_fragment_context(*input.context);
    doc = html::parse_fragment(text, context.local_name, context.ns, input.options);
  } else {
    doc = html::parse_document(text, input.options);
  }
  if (!doc) {
    std::cerr << tool << ": " << input.path << ": " << html::describe(doc.error()) << "\n";
    return std::nullopt;
  }
  return std::move(*doc);
}

}  // namespace tools
