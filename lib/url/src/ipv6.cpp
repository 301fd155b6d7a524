// WHATWG URL, 3.5 Host parsing: the IPv6 parser; 3.6: its serializer.
#include <optional>

#include "code_points.h"
#include "host.h"

namespace url::detail {

std::expected<ipv6_address, host_failure> parse_ipv6(std::string_view input) {
  ipv6_address address{};
  std::size_t piece_index = 0;
  std::optional<std::size_t> compress;
  std::size_t pointer = 0;
  const std::size_t n = input.size();
  // Reads past the end give '\0', so lookahead one byte ahead never leaves the input.
  auto at = [&](std::size_t i) { return i < n ? input[i] : '\0'; };
  auto eof = [&] { return pointer >= n; };

  // A leading ':' is allowed only as "::". Like the ':' case in the loop, it moves piece_index on
  // before recording it in compress.
  if (at(pointer) == ':' && !eof()) {
    if (at(pointer + 1) != ':' || pointer + 1 >= n)
      return std::unexpected(validation_error::ipv6_invalid_compression);
    pointer += 2;
    ++piece_index;
    compress = piece_index;
  }

  while (!eof()) {
    if (piece_index == 8) return std::unexpected(validation_error::ipv6_too_many_pieces);
    if (input[pointer] == ':') {
      if (compress) return std::unexpected(validation_error::ipv6_multiple_compression);
      ++pointer;
      ++piece_index;
      compress = piece_index;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    // At most four hex digits per piece; a fifth digit is left for the checks below, which reject
    // it.
    while (length < 4 && !eof() && is_ascii_hex_digit(input[pointer])) {
      value = value * 0x10 + static_cast<unsigned>(hex_value(input[pointer]));
      ++pointer;
      ++length;
    }
    // A '.' after the digits starts an embedded IPv4 address, so pointer backs up to reread those
    // digits as decimal. It needs two free pieces, hence the limit of six.
    if (!eof() && input[pointer] == '.') {
      if (length == 0) return std::unexpected(validation_error::ipv4_in_ipv6_invalid_code_point);
      pointer -= length;
      if (piece_index > 6) return std::unexpected(validation_error::ipv4_in_ipv6_too_many_pieces);
      int numbers_seen = 0;
      while (!eof()) {
        std::optional<unsigned> ipv4_piece;
        if (numbers_seen > 0) {
          if (input[pointer] == '.' && numbers_seen < 4)
            ++pointer;
          else
            return std::unexpected(validation_error::ipv4_in_ipv6_invalid_code_point);
        }
        if (eof() || !is_ascii_digit(input[pointer]))
          return std::unexpected(validation_error::ipv4_in_ipv6_invalid_code_point);
        while (!eof() && is_ascii_digit(input[pointer])) {
          const unsigned number = static_cast<unsigned>(input[pointer] - '0');
          // A number with a leading zero, as in "01", is rejected.
          if (!ipv4_piece)
            ipv4_piece = number;
          else if (*ipv4_piece == 0)
            return std::unexpected(validation_error::ipv4_in_ipv6_invalid_code_point);
          else
            ipv4_piece = *ipv4_piece * 10 + number;
          if (*ipv4_piece > 255)
            return std::unexpected(validation_error::ipv4_in_ipv6_out_of_range_part);
          ++pointer;
        }
        address[piece_index] =
            static_cast<std::uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return std::unexpected(validation_error::ipv4_in_ipv6_too_few_parts);
      break;
    }
    // A single ':' must have something after it, so "1:" fails, while "1::" reaches the compress
    // branch on the next round.
    if (!eof() && input[pointer] == ':') {
      ++pointer;
      if (eof()) return std::unexpected(validation_error::ipv6_invalid_code_point);
    } else if (!eof()) {
      return std::unexpected(validation_error::ipv6_invalid_code_point);
    }
    address[piece_index] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }

  if (compress) {
    // Trace for "1::2": piece 0 is 1, and the ':' sets compress to 2. The 2 lands in piece 2, so
    // there is one swap, and it moves piece 2 to piece 7, giving 1:0:0:0:0:0:0:2.
    std::size_t swaps = piece_index - *compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[*compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return std::unexpected(validation_error::ipv6_too_few_pieces);
  }
  return address;
}

void serialize_ipv6(std::string& out, const ipv6_address& address) {
  // The first longest run of two or more zero pieces is compressed.
  std::optional<std::size_t> compress;
  // Starting at 1 means a lone zero piece is never compressed, and the strict '>' keeps the first
  // of equal runs. For [1,0,0,2,0,0,0,3] the run at 4 wins, giving "1:0:0:2::3".
  std::size_t best_length = 1;
  for (std::size_t i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best_length) {
      best_length = j - i;
      compress = i;
    }
    i = j;
  }
  static constexpr char hex[] = "0123456789abcdef";
  bool ignore0 = false;
  for (std::size_t i = 0; i < 8; ++i) {
    if (ignore0 && address[i] == 0) continue;
    ignore0 = false;
    if (compress == i) {
      // At index 0 no earlier piece has written a ':', so both colons are written here; elsewhere
      // the previous piece supplies one.
      out += i == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    const unsigned piece = address[i];
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned digit = (piece >> shift) & 0xF;
      // Leading zero digits are dropped, but shift 0 always prints, so a zero piece reads "0".
      if (digit != 0 || started || shift == 0) {
        out.push_back(hex[digit]);
        started = true;
      }
    }
    if (i != 7) out.push_back(':');
  }
}

}  // namespace url::detail
