// url-parse [--base BASE] [--] INPUT: parses INPUT (against BASE when given)
// and prints the URL's components as one JSON object, or {"failure":true}
// with exit status 1 when INPUT or BASE does not parse.
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "tool_io.h"
#include "url/url.h"

namespace {

// A JSON string literal. The parser's output is ASCII apart from the
// components it keeps as given, which are well-formed UTF-8 and pass through.
void write_json_string(std::string& out, std::string_view s) {
  out.push_back('"');
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (u < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

int usage(bool asked = false) {
  return tools::usage(
      "usage: url-parse [--base BASE] [--] INPUT\n"
      "  prints INPUT's components, parsed against BASE when given, as one JSON\n"
      "  object, or {\"failure\":true} (exit status 1) when INPUT or BASE does not\n"
      "  parse; \"--\" lets an INPUT begin with \"-\"\n",
      asked);
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::string_view> base_text;
  std::optional<std::string_view> input;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!options_end && tools::is_help(arg)) return usage(true);
    if (!options_end && arg == "--") {
      options_end = true;
    } else if (!options_end && arg == "--base" && i + 1 < argc && !base_text) {
      base_text = argv[++i];
    } else if (!options_end && arg.size() > 1 && arg[0] == '-') {
      return usage();  // an unknown option; "--" first for an INPUT that begins with "-"
    } else if (!input) {
      input = arg;
    } else {
      return usage();
    }
  }
  if (!input) return usage();

  std::optional<url::url_record> base;
  if (base_text) {
    auto parsed = url::parse(*base_text);
    if (!parsed) {
      std::cout << "{\"failure\":true}\n";
      return 1;
    }
    base = std::move(*parsed);
  }
  const auto result = url::parse(*input, base ? &*base : nullptr);
  if (!result) {
    std::cout << "{\"failure\":true}\n";
    return 1;
  }
  const url::url_record& u = *result;
  const std::pair<const char*, std::string> fields[] = {
      {"href", u.href()},
      {"protocol", u.protocol()},
      {"username", std::string(u.username())},
      {"password", std::string(u.password())},
      {"host", u.host()},
      {"hostname", u.hostname()},
      {"port", u.port()},
      {"pathname", u.pathname()},
      {"search", u.search()},
      {"hash", u.hash()},
  };
  std::string out = "{";
  bool first = true;
  for (const auto& [name, value] : fields) {
    if (!first) out.push_back(',');
    first = false;
    write_json_string(out, name);
    out.push_back(':');
    write_json_string(out, value);
  }
  out += "}\n";
  std::cout << out;
  return std::cout.good() ? 0 : 1;
}
