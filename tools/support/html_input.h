// What html-tree and html-serialize share: their arguments (--script-off,
// --fragment CONTEXT, FILE) and reading FILE as the program reads a page
// with no charset: decoded by the Encoding Standard's decode with UTF-8 as
// the fallback (a byte order mark picks UTF-8 or UTF-16; malformed bytes
// become U+FFFD), then parsed as a document or as a fragment in CONTEXT
// ("td", "svg path", "math mi").
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "html/html.h"

namespace tools {

struct html_input {
  html::parse_options options;         // --script-off clears scripting
  std::optional<std::string> context;  // --fragment CONTEXT
  std::string path;                    // FILE, "-" for standard input
};

// Takes argv[i] (and the value after it, moving i on) into `input` when it
// is one of the shared arguments.
enum class html_argument { taken, help, wrong };
html_argument take_html_argument(int argc, char** argv, int& i, html_input& input);

// A fragment's context element as html5lib's tests and these tools spell
// it: an HTML local name, or "svg NAME" or "math NAME".
struct fragment_context {
  std::string_view local_name;
  html::element_namespace ns;
};
fragment_context read_fragment_context(std::string_view spelled);

// The parsed document, or none after saying why on standard error.
std::optional<html::document> parse_html_input(std::string_view tool, const html_input& input);

// How the shared arguments read, for a tool's usage text.
inline constexpr std::string_view html_input_usage = "[--script-off] [--fragment CONTEXT] FILE";
inline constexpr std::string_view html_context_help =
    "  CONTEXT is an HTML local name, or \"svg NAME\" or \"math NAME\"\n";

}  // namespace tools
