// WHATWG URL, 1.3 Percent-encoded bytes: the percent-encode sets.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace url::detail {

// Each set is one bit in a per-byte table; a byte is encoded when its entry has
// the set's bit. Every set holds the C0 controls and all bytes above 0x7E, so
// UTF-8 percent-encoding a code point is the same as percent-encoding each of
// its UTF-8 bytes, which is what the parser does.
enum class encode_set : std::uint8_t {
  c0_control = 1 << 0,
  fragment = 1 << 1,
  query = 1 << 2,
  special_query = 1 << 3,
  path = 1 << 4,
  userinfo = 1 << 5,
};

namespace encode_table_detail {

constexpr std::uint8_t bit(encode_set s) { return static_cast<std::uint8_t>(s); }

// The sets nest as the standard defines them: fragment and query each extend
// the C0 control set, special-query extends query, path extends query,
// userinfo extends path.
constexpr std::array<std::uint8_t, 256> make_table() {
  std::array<std::uint8_t, 256> t{};
  const std::uint8_t all = bit(encode_set::c0_control) | bit(encode_set::fragment) |
                           bit(encode_set::query) | bit(encode_set::special_query) |
                           bit(encode_set::path) | bit(encode_set::userinfo);
  for (int b = 0; b <= 0x1F; ++b) t[b] = all;
  for (int b = 0x7F; b <= 0xFF; ++b) t[b] = all;

  const std::uint8_t query_and_up = bit(encode_set::query) | bit(encode_set::special_query) |
                                    bit(encode_set::path) | bit(encode_set::userinfo);
  const std::uint8_t path_and_up = bit(encode_set::path) | bit(encode_set::userinfo);

  for (unsigned char c : std::string_view(" \"<>`")) t[c] |= bit(encode_set::fragment);
  for (unsigned char c : std::string_view(" \"#<>")) t[c] |= query_and_up;
  t['\''] |= bit(encode_set::special_query);
  for (unsigned char c : std::string_view("?^`{}")) t[c] |= path_and_up;
  for (unsigned char c : std::string_view("/:;=@[\\]^|")) t[c] |= bit(encode_set::userinfo);
  return t;
}

inline constexpr std::array<std::uint8_t, 256> table = make_table();

}  // namespace encode_table_detail

constexpr bool in_encode_set(unsigned char byte, encode_set set) {
  return (encode_table_detail::table[byte] & encode_table_detail::bit(set)) != 0;
}
constexpr bool in_encode_set(char byte, encode_set set) {
  return in_encode_set(static_cast<unsigned char>(byte), set);
}

// Appends `byte`, percent-encoded ("%XY", upper-case hex) if it is in `set`.
inline void append_percent_encoded(std::string& out, char byte, encode_set set) {
  static constexpr char hex[] = "0123456789ABCDEF";
  const auto u = static_cast<unsigned char>(byte);
  if (in_encode_set(u, set)) {
    const char encoded[3] = {'%', hex[u >> 4], hex[u & 0xF]};
    out.append(encoded, 3);
  } else {
    out.push_back(byte);
  }
}

void append_percent_encoded(std::string& out, std::string_view bytes, encode_set set);

}  // namespace url::detail
