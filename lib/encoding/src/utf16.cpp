// Shared UTF-16 decoder (WHATWG Encoding, section 14.2.1) for UTF-16BE and
// UTF-16LE. The standard's handler takes a byte at a time and keeps a lead
// byte and a lead surrogate; here a whole code unit is read at once, so the
// lead byte is only ever an odd last byte, and a lead surrogate is settled
// at once by the unit after it. "Prepend the bytes" of a unit that does not
// complete the pair is simply not consuming it.
//
// Runs of ASCII go sixteen units at a time through byte_scan's narrowing.
// Every other unit that is not a surrogate is its own code point, written
// as UTF-8 with one unaligned four-byte store and no branch on its length,
// since text that mixes scripts would mispredict one.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "decoders.h"
#include "infra/byte_scan.h"
#include "infra/infra.h"

namespace encoding::detail {

namespace {

namespace scan = infra::byte_scan;

template <bool BigEndian>
char32_t unit_at(const unsigned char* p) noexcept {
  return BigEndian ? (char32_t{p[0]} << 8) | p[1] : (char32_t{p[1]} << 8) | p[0];
}

constexpr bool is_trail_surrogate(char32_t unit) noexcept { return unit - 0xDC00 < 0x400; }

// The UTF-8 of a code unit that is no surrogate, with no branch on its
// length. The three-byte form is built, shifted down past the bytes a
// shorter form lacks, and its lead byte marked by flipping bits: 0x80 | x
// becomes 0xC0 | x for two bytes, x becomes 0xE0 | x for three. One byte is
// the unit itself, chosen by a mask. All four bytes at `w` are written; the
// first one to three count. Inlined by force: GCC otherwise calls it for
// every unit.
[[gnu::always_inline]] inline unsigned char* put_bmp(unsigned char* w, char32_t unit) noexcept {
  std::uint32_t const length = 1 + (unit >= 0x80) + (unit >= 0x800);
  std::uint32_t const three =
      (unit >> 12) | (0x80 | (unit >> 6 & 0x3F)) << 8 | (0x80 | (unit & 0x3F)) << 16;
  std::uint32_t const shift = 8 * (3 - length);
  std::uint32_t const longer = (three >> shift) ^ ((0x40E0 >> shift) & 0xFF);
  std::uint32_t const ascii = 0 - static_cast<std::uint32_t>(length == 1);
  std::uint32_t bytes = (longer & ~ascii) | (unit & ascii);
  if constexpr (std::endian::native == std::endian::big) bytes = std::byteswap(bytes);
  std::memcpy(w, &bytes, 4);
  return w + length;
}

unsigned char* put(unsigned char* w, char32_t cp) noexcept {
  return w + infra::encode_utf8(cp, reinterpret_cast<char*>(w));
}

template <bool BigEndian>
void decode(bytes_view in, utf8_sink& out) {
  // Units are decoded into the sink a block at a time, after one reserve.
  constexpr std::ptrdiff_t block_units = 4096;
  // The bytes of the units one narrowing takes.
  constexpr std::ptrdiff_t run = 2 * scan::chunk_size;

  const unsigned char* p = in.data();
  const unsigned char* const end = p + (in.size() & ~std::size_t{1});  // the whole units
  bool lead_surrogate_at_end = false;
  unsigned char* w = nullptr;

  // One code unit (the handler's steps 4 to 8), with the trail surrogate
  // after it when it is a lead (step 6, then step 5 for the next unit).
  const auto decode_unit = [&] {
    char32_t const unit = unit_at<BigEndian>(p);
    p += 2;
    if (!infra::is_surrogate(unit)) {
      w = put_bmp(w, unit);  // step 8
    } else if (unit >= 0xDC00) {
      w = put(w, infra::replacement_character);  // step 7: a trail with no lead
    } else if (p == end) {
      lead_surrogate_at_end = true;  // step 1 settles it, with an odd byte after it or not
    } else if (char32_t const next = unit_at<BigEndian>(p); is_trail_surrogate(next)) {
      p += 2;
      w = put(w, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
    } else {
      w = put(w, infra::replacement_character);  // step 5: next is read again on its own
    }
  };

  while (p < end) {
    const unsigned char* const block_end = p + std::min(2 * block_units, end - p);
    // Three bytes at most a unit, and four more at most: the four-byte
    // store's spill, or a pair whose trail lies past the block.
    out.reserve(3 * static_cast<std::size_t>(block_end - p) / 2 + 4);
    w = out.position();
    unsigned char* const block_start = w;
    while (p < block_end) {
      const unsigned char* stop = block_end;
      if (block_end - p >= run) {
        scan::byte_mask const non_ascii = scan::narrow_utf16<BigEndian>(p, w);
        if (non_ascii == 0) {
          p += run;
          w += scan::chunk_size;
          continue;
        }
        // The ASCII before the first other unit is written; the rest of the
        // run goes unit by unit, as text seldom turns to ASCII again so soon.
        stop = p + run;
        std::size_t const ascii = scan::first_set(non_ascii);
        p += 2 * ascii;
        w += ascii;
      }
      while (p < stop) decode_unit();
    }
    out.advance(static_cast<std::size_t>(w - block_start));
  }
  // Step 1: the end of the queue with a lead byte or a lead surrogate
  // outstanding, or both, is one error.
  if (lead_surrogate_at_end || in.size() % 2 != 0) out.put_error();
}

}  // namespace

void decode_utf_16(bytes_view in, bool big_endian, utf8_sink& out) {
  if (big_endian) {
    decode<true>(in, out);
  } else {
    decode<false>(in, out);
  }
}

}  // namespace encoding::detail
