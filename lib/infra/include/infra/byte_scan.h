// Scanning bytes a chunk at a time, the one layer under every wide byte
// search of these libraries: the UTF-8 validator, the URL parser's input
// check, the single-byte decoders, the UTF-16 decoders' runs of ASCII, the
// HTML tokenizer's searches, its newline normalisation and its input stream
// checks. A chunk is sixteen bytes; a test of a chunk gives a
// mask with bit i set where byte i passes, so the first byte that passes is
// first_set(mask), and the masks of two chunks make one of 32 bits.
//
// x86-64 always has SSE2, and there a test is a compare or two and one
// movemask. The portable form, for other targets, tests byte by byte. Both
// are always compiled, so the tests can hold one against the other; `chunk`
// names the one the target runs fast.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace infra::byte_scan {

// A signed count, as the pointer differences it is held against.
inline constexpr std::ptrdiff_t chunk_size = 16;

// Bit i for byte i of a chunk; bit 16 + i for byte i of the chunk after.
using byte_mask = std::uint32_t;

// The index of the lowest set bit of a mask that is not zero.
constexpr std::size_t first_set(byte_mask mask) noexcept {
  return static_cast<std::size_t>(std::countr_zero(mask));
}

namespace portable {

class chunk {
 public:
  // The sixteen bytes at `p`, which need no alignment.
  static chunk load(const void* p) noexcept {
    chunk c{};
    std::memcpy(c.bytes_, p, chunk_size);
    return c;
  }
  void store(void* p) const noexcept { std::memcpy(p, bytes_, chunk_size); }

  // The bytes equal to one of Bytes.
  template <char... Bytes>
  byte_mask equal_to_any() const noexcept {
    return where([](unsigned char b) { return ((b == static_cast<unsigned char>(Bytes)) || ...); });
  }
  // The same as equal_to_any<A, B, Bytes...>, for A and B a single bit
  // apart ('"' and '&', "'" and '&'), which the SSE2 form tests together.
  template <char A, char B, char... Bytes>
  byte_mask equal_to_pair_or_any() const noexcept {
    static_assert(std::has_single_bit(static_cast<unsigned char>(A ^ B)), "a single bit apart");
    return equal_to_any<A, B, Bytes...>();
  }
  // The bytes from 0x80 up: no ASCII.
  byte_mask non_ascii() const noexcept {
    return where([](unsigned char b) { return b >= 0x80; });
  }
  // The bytes outside the ASCII range [Low, High], every byte from 0x80 up
  // among them.
  template <char Low, char High>
  byte_mask outside_ascii_range() const noexcept {
    static_assert(0 <= Low && Low <= High, "an ASCII range");
    return where([](unsigned char b) { return b < Low || b > High; });
  }

 private:
  template <typename Test>
  byte_mask where(Test test) const noexcept {
    byte_mask mask = 0;
    for (std::ptrdiff_t i = 0; i != chunk_size; ++i) {
      mask |= static_cast<byte_mask>(test(bytes_[i])) << i;
    }
    return mask;
  }

  unsigned char bytes_[chunk_size];
};

}  // namespace portable

#if defined(__SSE2__)
namespace sse2 {

class chunk {
 public:
  static chunk load(const void* p) noexcept {
    return chunk(_mm_loadu_si128(static_cast<const __m128i*>(p)));
  }
  void store(void* p) const noexcept { _mm_storeu_si128(static_cast<__m128i*>(p), bytes_); }

  // One compare a byte of Bytes, and one movemask for all of them.
  template <char... Bytes>
  byte_mask equal_to_any() const noexcept {
    __m128i hits = _mm_setzero_si128();
    ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(bytes_, _mm_set1_epi8(Bytes)))), ...);
    return mask_of(hits);
  }
  // A and B a single bit apart are one byte with that bit set: one OR and
  // one compare for the two, where equal_to_any takes two compares and an OR.
  template <char A, char B, char... Bytes>
  byte_mask equal_to_pair_or_any() const noexcept {
    constexpr auto apart = static_cast<unsigned char>(A ^ B);
    static_assert(std::has_single_bit(apart), "a single bit apart");
    __m128i hits = _mm_cmpeq_epi8(_mm_or_si128(bytes_, _mm_set1_epi8(static_cast<char>(apart))),
                                  _mm_set1_epi8(static_cast<char>(A | apart)));
    ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(bytes_, _mm_set1_epi8(Bytes)))), ...);
    return mask_of(hits);
  }
  // The movemask alone: it takes each byte's high bit.
  byte_mask non_ascii() const noexcept { return mask_of(bytes_); }
  // SSE2 compares bytes as signed, so those from 0x80 up are negative and
  // below Low; past High there is nothing to look for when High is 0x7F.
  template <char Low, char High>
  byte_mask outside_ascii_range() const noexcept {
    static_assert(0 <= Low && Low <= High, "an ASCII range");
    const __m128i below = _mm_cmplt_epi8(bytes_, _mm_set1_epi8(Low));
    if constexpr (High == 0x7F) {
      return mask_of(below);
    } else {
      return mask_of(_mm_or_si128(below, _mm_cmpgt_epi8(bytes_, _mm_set1_epi8(High))));
    }
  }

 private:
  explicit chunk(__m128i bytes) noexcept : bytes_(bytes) {}
  static byte_mask mask_of(__m128i v) noexcept {
    return static_cast<byte_mask>(_mm_movemask_epi8(v));
  }

  __m128i bytes_;
};

}  // namespace sse2

using chunk = sse2::chunk;
#else
using chunk = portable::chunk;
#endif

}  // namespace infra::byte_scan

// UTF-16 narrowed to bytes, for the UTF-16 decoders' runs of ASCII: the
// chunk_size code units at `units` (2 * chunk_size bytes, no alignment,
// big- or little-endian as named) are stored as one byte each at `out`
// (chunk_size bytes), and the mask has bit i set where unit i is from 0x80
// up. The byte of a unit below 0x80 is that unit; the others' bytes are of
// no meaning, for the caller to write over.
namespace infra::byte_scan {

namespace portable {

template <bool BigEndian>
byte_mask narrow_utf16(const void* units, void* out) noexcept {
  const auto* in = static_cast<const unsigned char*>(units);
  auto* narrow = static_cast<unsigned char*>(out);
  byte_mask mask = 0;
  for (std::ptrdiff_t i = 0; i != chunk_size; ++i) {
    const unsigned high = in[2 * i + (BigEndian ? 0 : 1)], low = in[2 * i + (BigEndian ? 1 : 0)];
    const bool non_ascii = high != 0 || low >= 0x80;
    narrow[i] = static_cast<unsigned char>(low);
    mask |= static_cast<byte_mask>(non_ascii) << i;
  }
  return mask;
}

}  // namespace portable

#if defined(__SSE2__)
namespace sse2 {

// Eight units a register. packus narrows each as signed, so a unit from
// 0x8000 up would come out as 0: the mask is taken apart from the bytes,
// from the units plus 0x7F80 with unsigned saturation, whose sign bit is
// then set exactly for the units from 0x80 up, and which packs (signed)
// keeps.
template <bool BigEndian>
byte_mask narrow_utf16(const void* units, void* out) noexcept {
  const auto* in = static_cast<const __m128i*>(units);
  __m128i first = _mm_loadu_si128(in), second = _mm_loadu_si128(in + 1);
  if constexpr (BigEndian) {
    first = _mm_or_si128(_mm_slli_epi16(first, 8), _mm_srli_epi16(first, 8));
    second = _mm_or_si128(_mm_slli_epi16(second, 8), _mm_srli_epi16(second, 8));
  }
  _mm_storeu_si128(static_cast<__m128i*>(out), _mm_packus_epi16(first, second));
  const __m128i bias = _mm_set1_epi16(0x7F80);
  return static_cast<byte_mask>(_mm_movemask_epi8(
      _mm_packs_epi16(_mm_adds_epu16(first, bias), _mm_adds_epu16(second, bias))));
}

}  // namespace sse2

using sse2::narrow_utf16;
#else
using portable::narrow_utf16;
#endif

}  // namespace infra::byte_scan
