// The UTF-8 validator that the decoders, the URL parser and the proxy table
// share: valid input is the common case, so ASCII is skipped a word pair at
// a time and each multi-byte sequence is held against the bounds of the
// Encoding Standard's UTF-8 decoder (section 8.1.1).
#include <bit>
#include <cstdint>
#include <cstring>

#include "infra/infra.h"

namespace infra {

namespace {

constexpr std::uint64_t high_bits = 0x8080808080808080ULL;

inline std::uint64_t load64(const unsigned char* p) noexcept {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// Index of the first byte with its high bit set, given a non-zero mask of a
// word loaded in native order.
inline std::size_t first_high_byte(std::uint64_t mask) noexcept {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<std::size_t>(std::countr_zero(mask)) / 8;
  } else {
    return static_cast<std::size_t>(std::countl_zero(mask)) / 8;
  }
}

inline bool is_continuation(unsigned char b) noexcept { return (b & 0xC0) == 0x80; }

// Length of the valid multi-byte sequence at p, or 0 if it is not one.
inline std::size_t valid_sequence_length(const unsigned char* p, const unsigned char* end) noexcept {
  unsigned char const c = p[0];
  std::size_t const left = static_cast<std::size_t>(end - p);
  if (c >= 0xC2 && c <= 0xDF) {
    return left >= 2 && is_continuation(p[1]) ? 2 : 0;
  }
  if (c >= 0xE0 && c <= 0xEF) {
    if (left < 3) return 0;
    unsigned char const lower = c == 0xE0 ? 0xA0 : 0x80;
    unsigned char const upper = c == 0xED ? 0x9F : 0xBF;
    return p[1] >= lower && p[1] <= upper && is_continuation(p[2]) ? 3 : 0;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (left < 4) return 0;
    unsigned char const lower = c == 0xF0 ? 0x90 : 0x80;
    unsigned char const upper = c == 0xF4 ? 0x8F : 0xBF;
    return p[1] >= lower && p[1] <= upper && is_continuation(p[2]) && is_continuation(p[3]) ? 4 : 0;
  }
  return 0;
}

}  // namespace

std::size_t valid_utf8_prefix(std::string_view bytes) noexcept {
  const auto* const begin = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* const end = begin + bytes.size();
  const unsigned char* p = begin;
  while (p != end) {
    // Skip ASCII a word pair at a time, stopping on the first byte >= 0x80.
    while (end - p >= 16) {
      std::uint64_t const a = load64(p) & high_bits;
      std::uint64_t const b = load64(p + 8) & high_bits;
      if ((a | b) == 0) {
        p += 16;
        continue;
      }
      p += a != 0 ? first_high_byte(a) : 8 + first_high_byte(b);
      break;
    }
    if (p == end) break;
    if (*p < 0x80) {
      ++p;
      continue;
    }
    std::size_t const n = valid_sequence_length(p, end);
    if (n == 0) break;
    p += n;
  }
  return static_cast<std::size_t>(p - begin);
}

}  // namespace infra
