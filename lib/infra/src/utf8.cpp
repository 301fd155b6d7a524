// The UTF-8 validator that the decoders, the URL parser, the HTTP client and
// the proxy table share: valid input is the common case, so ASCII is skipped
// a word pair at a time and each multi-byte sequence is read by the one
// UTF-8 decoder step (decode_utf8_sequence).
#include <bit>
#include <cstdint>
#include <cstring>

#include "infra/infra.h"

namespace infra {

namespace {

constexpr std::uint64_t high_bits = 0x8080808080808080ULL;

inline std::uint64_t load64(const char* p) noexcept {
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

}  // namespace

std::size_t valid_utf8_prefix(std::string_view bytes) noexcept {
  const char* const begin = bytes.data();
  const char* const end = begin + bytes.size();
  const char* p = begin;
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
    if (static_cast<unsigned char>(*p) < 0x80) {
      ++p;
      continue;
    }
    // Non-ASCII text comes in runs: read the whole run before looking for
    // ASCII again.
    do {
      const utf8_sequence s =
          decode_utf8_sequence(std::string_view(p, static_cast<std::size_t>(end - p)));
      if (!s.well_formed) return static_cast<std::size_t>(p - begin);
      p += s.length;
    } while (p != end && static_cast<unsigned char>(*p) >= 0x80);
  }
  return static_cast<std::size_t>(p - begin);
}

}  // namespace infra
