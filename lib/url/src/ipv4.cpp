// WHATWG URL, 3.5 Host parsing: the IPv4 parser and the ends in a number checker.
#include <cstdint>

#include "code_points.h"
#include "host.h"

namespace url::detail {
namespace {

// Large enough to tell "too big for any part" apart while never overflowing:
// parts are clamped here once they pass 2^32.
constexpr std::uint64_t number_clamp = std::uint64_t{1} << 40;

// The IPv4 number parser. Returns nullopt for failure; the validation error
// for a leading "0x" or "0" changes nothing for the result.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
  if (input.empty()) return std::nullopt;
  int radix = 10;
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  if (input.empty()) return 0;
  std::uint64_t value = 0;
  for (char c : input) {
    int digit;
    if (radix == 16) {
      if (!is_ascii_hex_digit(c)) return std::nullopt;
      digit = hex_value(c);
    } else {
      if (!is_ascii_digit(c) || c - '0' >= radix) return std::nullopt;
      digit = c - '0';
    }
    value = value * static_cast<unsigned>(radix) + static_cast<unsigned>(digit);
    if (value > number_clamp) value = number_clamp;
  }
  return value;
}

// The last item of `input` split on '.', ignoring one trailing empty item.
std::string_view last_part(std::string_view input) {
  if (!input.empty() && input.back() == '.') input.remove_suffix(1);
  const auto dot = input.rfind('.');
  return dot == std::string_view::npos ? input : input.substr(dot + 1);
}

}  // namespace

bool ends_in_a_number(std::string_view input) {
  // A lone empty item ("" or nothing before a single trailing dot split away)
  // is not a number.
  if (input.empty()) return false;
  if (input == ".") return false;
  const std::string_view last = last_part(input);
  if (last.empty()) return false;
  bool all_digits = true;
  for (char c : last) all_digits = all_digits && is_ascii_digit(c);
  if (all_digits) return true;
  return parse_ipv4_number(last).has_value();
}

std::expected<std::uint32_t, host_failure> parse_ipv4(std::string_view input) {
  if (!input.empty() && input.back() == '.') input.remove_suffix(1);
  std::uint64_t numbers[4];
  std::size_t count = 0;
  std::size_t start = 0;
  while (true) {
    const auto dot = input.find('.', start);
    const std::string_view part =
        input.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (count == 4) return std::unexpected(validation_error::ipv4_too_many_parts);
    auto number = parse_ipv4_number(part);
    if (!number) return std::unexpected(validation_error::ipv4_non_numeric_part);
    numbers[count++] = *number;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  for (std::size_t i = 0; i + 1 < count; ++i)
    if (numbers[i] > 255) return std::unexpected(validation_error::ipv4_out_of_range_part);
  const std::uint64_t last = numbers[count - 1];
  if (last >= (std::uint64_t{1} << (8 * (5 - count))))
    return std::unexpected(validation_error::ipv4_out_of_range_part);
  std::uint64_t ipv4 = last;
  for (std::size_t i = 0; i + 1 < count; ++i) ipv4 += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(ipv4);
}

void serialize_ipv4(std::string& out, std::uint32_t address) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift != 0) out.push_back('.');
  }
}

}  // namespace url::detail
