// The WHATWG Infra Standard's vocabulary of ASCII code points and strings
// (section 4.5 Code points, 4.7 Strings), once for every library here.
//
// The libraries work on UTF-8 bytes. Every class below is ASCII, and no byte
// of a multi-byte sequence (0x80 and up) belongs to one, so testing bytes is
// testing code points. "ASCII case-insensitive" folds both sides; "ASCII
// whitespace" is U+0009 TAB, U+000A LF, U+000C FF, U+000D CR and U+0020
// SPACE (not U+000B).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace infra {

constexpr bool is_ascii_digit(char c) noexcept { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_upper_alpha(char c) noexcept { return c >= 'A' && c <= 'Z'; }
constexpr bool is_ascii_lower_alpha(char c) noexcept { return c >= 'a' && c <= 'z'; }
constexpr bool is_ascii_alpha(char c) noexcept {
  return is_ascii_upper_alpha(c) || is_ascii_lower_alpha(c);
}
constexpr bool is_ascii_alphanumeric(char c) noexcept { return is_ascii_alpha(c) || is_ascii_digit(c); }
constexpr bool is_ascii_hex_digit(char c) noexcept {
  return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
constexpr bool is_ascii_whitespace(char c) noexcept {
  return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}
constexpr bool is_ascii(std::string_view s) noexcept {
  for (const char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// "ASCII lowercase" of one code point, and of a string.
constexpr char to_ascii_lower(char c) noexcept {
  return is_ascii_upper_alpha(c) ? static_cast<char>(c + ('a' - 'A')) : c;
}
std::string ascii_lowercase(std::string_view s);

// "ASCII case-insensitive" match: equal after ASCII lowercase of both sides.
constexpr bool ascii_case_insensitive_equal(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (to_ascii_lower(a[i]) != to_ascii_lower(b[i])) return false;
  }
  return true;
}
constexpr bool starts_with_ascii_case_insensitive(std::string_view s, std::string_view prefix) noexcept {
  return s.size() >= prefix.size() && ascii_case_insensitive_equal(s.substr(0, prefix.size()), prefix);
}

// "Strip leading and trailing ASCII whitespace".
constexpr std::string_view strip_leading_and_trailing_ascii_whitespace(std::string_view s) noexcept {
  while (!s.empty() && is_ascii_whitespace(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_ascii_whitespace(s.back())) s.remove_suffix(1);
  return s;
}

// The length of the longest prefix of `bytes` that is well-formed UTF-8 as
// the Encoding Standard's UTF-8 decoder reads it (no overlong forms, no
// surrogates, nothing past U+10FFFF, no sequence cut short). ASCII is
// skipped sixteen bytes at a time.
std::size_t valid_utf8_prefix(std::string_view bytes) noexcept;
inline bool is_utf8(std::string_view bytes) noexcept { return valid_utf8_prefix(bytes) == bytes.size(); }

}  // namespace infra
