// A small JSON reader (RFC 8259) for the conformance data the tests read:
// the URL Standard's files and html5lib's tokenizer tests.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace test_json {

struct json_value {
  enum class kind { null, boolean, number, string, array, object };
  kind type = kind::null;
  bool boolean = false;
  double number = 0;
  // UTF-8. A lone surrogate escape is kept as its three-byte generalized
  // UTF-8 form, which a UTF-8 reader turns into U+FFFD the way a JavaScript
  // string does when converted to scalar values.
  std::string string;
  std::vector<json_value> array;
  std::vector<std::pair<std::string, json_value>> object;  // in document order

  bool is_null() const { return type == kind::null; }
  // The member `key` of an object, or nullptr.
  const json_value* find(std::string_view key) const;
};

std::expected<json_value, std::string> parse_json(std::string_view text);

// Appends code point `cp` (any value up to 0x10FFFF, surrogates included)
// in UTF-8's bit pattern.
void append_code_point(std::string& out, unsigned cp);

// Every \uHHHH in `text` (surrogate pairs combined) becomes its code point,
// as html5lib's "doubleEscaped" tests need in a second round.
std::string unescape_u_sequences(std::string_view text);

// Reads a whole file, or nullopt if it cannot be opened.
std::optional<std::string> read_file(const std::string& path);

}  // namespace test_json
