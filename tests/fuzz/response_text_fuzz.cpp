// The Content-Type parser, the charset label and decode_response_text.
// Input: one byte, the length of the Content-Type value (255: no field at
// all), then the value, then the body.
//
// Invariants: a parsed media type has token type, subtype and parameter
// names in lower case, and its serialization parses again to the same
// media type; the charset label is the first charset parameter or "utf-8";
// the page text is well-formed UTF-8 and is what "decode" gives for the
// encoding the label names.
#include <cstdint>
#include <optional>
#include <string>

#include "encoding/encoding.h"
#include "fuzz_support.h"
#include "response_text/response_text.h"

namespace {

// RFC 9110 section 5.6.2: tchar.
bool is_tchar(char c) {
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_lower_token(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s) {
    if (!is_tchar(c) || (c >= 'A' && c <= 'Z')) return false;
  }
  return true;
}

std::string serialize(const authorsift::media_type& m) {
  std::string out = m.type + "/" + m.subtype;
  for (const auto& [name, value] : m.parameters) {
    out += ";" + name + "=\"";
    for (const char c : value) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }
  return out;
}

bool visible_ascii_or_tab(std::string_view s) {
  for (const char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (b != '\t' && (b < 0x20 || b > 0x7E)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest = fuzz::as_text(data + 1, size - 1);
  std::optional<std::string_view> field;
  std::string_view body = rest;
  if (data[0] != 0xFF) {
    const std::size_t n = std::min<std::size_t>(data[0], rest.size());
    field = rest.substr(0, n);
    body = rest.substr(n);
  }

  std::string expected_label = "utf-8";
  if (field) {
    const auto parsed = authorsift::parse_media_type(*field);
    if (parsed) {
      if (!is_lower_token(parsed->type) || !is_lower_token(parsed->subtype)) {
        fuzz::fail("type or subtype is not a lower-case token", *field);
      }
      for (const auto& p : parsed->parameters) {
        if (!is_lower_token(p.first))
          fuzz::fail("parameter name is not a lower-case token", *field);
      }
      const std::string again_text = serialize(*parsed);
      const auto again = authorsift::parse_media_type(again_text);
      if (!again || again->type != parsed->type || again->subtype != parsed->subtype ||
          again->parameters != parsed->parameters) {
        fuzz::fail("serialized media type does not parse to the same value", again_text);
      }
      if (visible_ascii_or_tab(*field)) {
        for (const auto& p : parsed->parameters) {
          if (p.first == "charset") {
            expected_label = p.second;
            break;
          }
        }
      }
    }
  }
  const std::string label = authorsift::charset_label(field);
  if (label != expected_label)
    fuzz::fail("charset label is not the first charset parameter", label);

  const encoding::encoding e = encoding::get_encoding(label).value_or(encoding::encoding::utf_8);
  const std::string text = authorsift::decode_response_text(field, std::string(body));
  if (!fuzz::is_valid_utf8(text)) fuzz::fail("page text is not UTF-8");
  if (text != encoding::decode(body, e)) fuzz::fail("page text is not the decode of the body");
  return 0;
}
