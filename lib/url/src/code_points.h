// Code point classes of the URL Standard, on single bytes, beside Infra's.
// The parser works on UTF-8 bytes: every class it tests is ASCII, and a byte
// of a multi-byte sequence (0x80 and up) never belongs to one.
#pragma once

#include <string_view>

#include "infra/infra.h"

namespace url::detail {

using infra::hex_value;
using infra::is_ascii_alpha;
using infra::is_ascii_alphanumeric;
using infra::is_ascii_digit;
using infra::is_ascii_hex_digit;
using infra::is_ascii_lower_alpha;
using infra::is_ascii_upper_alpha;
using infra::to_ascii_lower;

// WHATWG URL, 3.2 Host miscellaneous: forbidden host code point.
constexpr bool is_forbidden_host_code_point(char c) {
  switch (c) {
    case '\0':
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|': return true;
    default: return false;
  }
}

// Forbidden domain code point: the forbidden host code points, C0 controls,
// U+0025 (%) and U+007F DELETE.
constexpr bool is_forbidden_domain_code_point(char c) {
  const auto u = static_cast<unsigned char>(c);
  return is_forbidden_host_code_point(c) || u <= 0x1F || c == '%' || u == 0x7F;
}

// WHATWG URL, 4.2: a Windows drive letter is an ASCII alpha followed by ':' or
// '|'; a normalized one has ':'.
constexpr bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}
constexpr bool is_normalized_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(s[0]) && s[1] == ':';
}

// A string starts with a Windows drive letter when its first two code points
// are one and it ends there or goes on with '/', '\', '?' or '#'.
constexpr bool starts_with_windows_drive_letter(std::string_view s) {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  if (s.size() == 2) return true;
  const char c = s[2];
  return c == '/' || c == '\\' || c == '?' || c == '#';
}

}  // namespace url::detail
