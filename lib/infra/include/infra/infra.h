// The WHATWG Infra Standard's vocabulary of ASCII code points and strings
// (section 4.5 Code points, 4.7 Strings), HTTP's token code points, and
// UTF-8 as the WHATWG Encoding Standard has it, once for every library here.
//
// The libraries work on UTF-8 bytes. Every class of a `char` below is ASCII,
// and no byte of a multi-byte sequence (0x80 and up) belongs to one, so
// testing bytes is testing code points; the classes of a `char32_t` take a
// decoded code point. "ASCII case-insensitive" folds both sides; "ASCII
// whitespace" is U+0009 TAB, U+000A LF, U+000C FF, U+000D CR and U+0020
// SPACE (not U+000B).
//
// Everything here is a pure function of its arguments: no state, safe from
// any thread; only ascii_lowercase allocates (std::bad_alloc when memory
// runs out).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace infra {

// Infra 4.5 Code points, of one byte: ASCII digit, ASCII upper alpha, ASCII
// lower alpha, ASCII alpha, ASCII alphanumeric, ASCII hex digit; 4.7
// Strings: ASCII whitespace.
constexpr bool is_ascii_digit(char c) noexcept { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_upper_alpha(char c) noexcept { return c >= 'A' && c <= 'Z'; }
constexpr bool is_ascii_lower_alpha(char c) noexcept { return c >= 'a' && c <= 'z'; }
constexpr bool is_ascii_alpha(char c) noexcept {
  return is_ascii_upper_alpha(c) || is_ascii_lower_alpha(c);
}
constexpr bool is_ascii_alphanumeric(char c) noexcept {
  return is_ascii_alpha(c) || is_ascii_digit(c);
}
constexpr bool is_ascii_hex_digit(char c) noexcept {
  return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
constexpr bool is_ascii_whitespace(char c) noexcept {
  return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}
// Whether every byte of `s` is an ASCII code point (Infra 4.7: an ASCII string).
constexpr bool is_ascii(std::string_view s) noexcept {
  for (const char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// RFC 9110's tchar (section 5.6.2), which the WHATWG MIME Sniffing and
// Fetch standards call an "HTTP token code point": what a token is made
// of, such as a field name or a media type's type, subtype and parameter
// names.
constexpr bool is_http_token_code_point(char c) noexcept {
  if (is_ascii_alphanumeric(c)) return true;
  switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '*':
    case '+':
    case '-':
    case '.':
    case '^':
    case '_':
    case '`':
    case '|':
    case '~': return true;
    default: return false;
  }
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
// Whether `s` starts with `prefix`, compared ASCII case-insensitively.
constexpr bool starts_with_ascii_case_insensitive(std::string_view s,
                                                  std::string_view prefix) noexcept {
  return s.size() >= prefix.size() &&
         ascii_case_insensitive_equal(s.substr(0, prefix.size()), prefix);
}

// "Strip leading and trailing ASCII whitespace".
constexpr std::string_view strip_leading_and_trailing_ascii_whitespace(
    std::string_view s) noexcept {
  while (!s.empty() && is_ascii_whitespace(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_ascii_whitespace(s.back())) s.remove_suffix(1);
  return s;
}

// The value of an ASCII hex digit (which `c` must be): 0 to 15.
constexpr int hex_value(char c) noexcept {
  if (is_ascii_digit(c)) return c - '0';
  return to_ascii_lower(c) - 'a' + 10;
}

// Code points. A noncharacter is U+FDD0 to U+FDEF or one of the last two
// code points of a plane (U+FFFE, U+FFFF, ... U+10FFFF); the classes take
// code points up to U+10FFFF.
inline constexpr char32_t replacement_character = U'\uFFFD';
inline constexpr std::string_view replacement_character_utf8 = "\xEF\xBF\xBD";

// Infra 4.5: surrogate, noncharacter, C0 control, control.
constexpr bool is_surrogate(char32_t cp) noexcept { return cp >= 0xD800 && cp <= 0xDFFF; }
constexpr bool is_noncharacter(char32_t cp) noexcept {
  return (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE;
}
constexpr bool is_c0_control(char32_t cp) noexcept { return cp <= 0x1F; }
constexpr bool is_control(char32_t cp) noexcept {
  return is_c0_control(cp) || (cp >= 0x7F && cp <= 0x9F);
}

// UTF-8 (WHATWG Encoding, section 8.1), once for every library here.
//
// The UTF-8 encoder: the one to four bytes of code point `cp` (at most
// U+10FFFF) written to `out`, which has room for four; returns how many.
// A surrogate gets its three-byte pattern, as generalized UTF-8 has it.
constexpr std::size_t encode_utf8(char32_t cp, char* out) noexcept {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

// Which bytes a decoder reads as UTF-8. `strict` is the Encoding Standard's
// UTF-8; `generalized` also takes the three-byte patterns of surrogates
// (ED A0..BF xx), which is how a lone surrogate of a JavaScript string
// reaches text that is otherwise UTF-8.
enum class utf8_form : unsigned char { strict, generalized };

// One sequence as the UTF-8 decoder (section 8.1.1) reads it from a fresh
// state: a well-formed sequence and its code point, or an error after the
// sequence's maximal subpart. `length` is at least 1: the bytes taken, all
// of a well-formed sequence; for an error, the bytes up to the one that
// broke the sequence (which starts the next: the decoder prepends it), or
// to the end of the input.
struct utf8_sequence {
  char32_t code_point;  // replacement_character for an error
  std::size_t length;
  bool well_formed;
};

// The sequence at the start of `bytes`, which is not empty. After the lead
// byte, the first byte has a range of its own, which rules out overlong
// forms, surrogates and values past U+10FFFF; the others are any
// continuation byte (80..BF). Always inlined: the validator, which wants
// only the length, then loses the code point's arithmetic.
[[gnu::always_inline]] constexpr utf8_sequence decode_utf8_sequence(
    std::string_view bytes, utf8_form form = utf8_form::strict) noexcept {
  const std::size_t size = bytes.size();
  const auto byte = [bytes](std::size_t i) -> char32_t {
    return static_cast<unsigned char>(bytes[i]);
  };
  const auto in_range = [&](std::size_t i, char32_t lower, char32_t upper) {
    return i < size && byte(i) >= lower && byte(i) <= upper;
  };
  const auto continuation = [&](std::size_t i) { return i < size && (byte(i) & 0xC0) == 0x80; };
  constexpr auto error = [](std::size_t length) {
    return utf8_sequence{replacement_character, length, false};
  };
  const char32_t lead = byte(0);
  if (lead < 0x80) return {lead, 1, true};
  if (lead >= 0xC2 && lead <= 0xDF) {
    if (!continuation(1)) return error(1);
    return {(lead & 0x1F) << 6 | (byte(1) & 0x3F), 2, true};
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    const char32_t lower = lead == 0xE0 ? 0xA0 : 0x80;
    const char32_t upper = lead == 0xED && form == utf8_form::strict ? 0x9F : 0xBF;
    if (!in_range(1, lower, upper)) return error(1);
    if (!continuation(2)) return error(2);
    return {(lead & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F), 3, true};
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const char32_t lower = lead == 0xF0 ? 0x90 : 0x80;
    const char32_t upper = lead == 0xF4 ? 0x8F : 0xBF;
    if (!in_range(1, lower, upper)) return error(1);
    if (!continuation(2)) return error(2);
    if (!continuation(3)) return error(3);
    return {(lead & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F),
            4, true};
  }
  return error(1);
}

// The length of the longest prefix of `bytes` that is well-formed UTF-8
// (no overlong forms, no surrogates, nothing past U+10FFFF, no sequence cut
// short). ASCII is skipped sixteen bytes at a time.
std::size_t valid_utf8_prefix(std::string_view bytes) noexcept;
// Whether all of `bytes` is well-formed UTF-8.
inline bool is_utf8(std::string_view bytes) noexcept {
  return valid_utf8_prefix(bytes) == bytes.size();
}

// The Encoding Standard's "UTF-8 decode without BOM" (section 6), the
// output handed over as it is made: `run(view)` for each stretch of `bytes`
// that is well-formed, to be taken as it is, and `replacement()` for each
// U+FFFD, one per maximal subpart of an ill-formed sequence.
template <typename Run, typename Replacement>
void utf8_decode_without_bom(std::string_view bytes, Run&& run, Replacement&& replacement) {
  while (!bytes.empty()) {
    const std::size_t valid = valid_utf8_prefix(bytes);
    if (valid != 0) run(bytes.substr(0, valid));
    bytes.remove_prefix(valid);
    if (bytes.empty()) break;
    replacement();
    bytes.remove_prefix(decode_utf8_sequence(bytes).length);
  }
}

}  // namespace infra
