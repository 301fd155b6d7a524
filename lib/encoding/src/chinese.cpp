// gb18030 decoder (WHATWG Encoding, section 10.2.1; GBK uses it too) and Big5
// decoder (section 11.1.1). Variable names follow the standard's
// ("gb18030 first", "Big5 lead"); "prepend to the stream" steps the read
// position back over bytes just consumed.

#include <algorithm>

#include "decoders.h"
#include "indexes.h"

namespace encoding::detail {

char32_t gb18030_ranges_code_point(std::uint32_t pointer) noexcept {
  // Pointers 39420..188999 and those above 1237575 have no code point; 7457 maps straight to
  // U+E7C7 instead of through the ranges.
  if ((pointer > 39419 && pointer < 189000) || pointer > 1237575) return 0;
  if (pointer == 7457) return 0xE7C7;
  // The last range whose pointer is at most `pointer`; the first range starts at 0.
  const auto* const end = gb18030_range_pointers + gb18030_range_count;
  // Stepping back from upper_bound gives the last range starting at or below pointer; the range at
  // 0 keeps this inside the array.
  const auto* const it = std::upper_bound(gb18030_range_pointers, end, pointer) - 1;
  std::size_t const k = static_cast<std::size_t>(it - gb18030_range_pointers);
  // The offset within the range is kept: a pointer 5 past its range's start maps 5 past that
  // range's first code point.
  return gb18030_range_code_points[k] + (pointer - *it);
}

void decode_gb18030(bytes_view in, utf8_sink& out) {
  std::size_t const n = in.size();
  std::size_t i = 0;
  // Pending bytes of a sequence, 0 meaning none; no byte stored here is ever 0, since leads are
  // 0x81..0xFE and digits 0x30..0x39.
  unsigned char first = 0, second = 0, third = 0;
  for (;;) {
    if (i == n) {
      if (first != 0 || second != 0 || third != 0) out.put_error();
      return;
    }
    unsigned char const byte = in[i++];
    if (third != 0) {
      if (byte < 0x30 || byte > 0x39) {
        // With the state cleared, the stepped-back second byte, an ASCII digit, is emitted as
        // itself on the next pass, and the third byte then starts a new sequence.
        i -= 3;  // prepend second, third and byte
        first = second = third = 0;
        out.put_error();
        continue;
      }
      // Each byte is a digit with radices 126, 10, 126 and 10: 81 30 81 30 gives pointer 0, 81 30
      // 81 31 gives 1, and 81 31 81 30 gives 1260.
      std::uint32_t const pointer = (first - 0x81u) * (10 * 126 * 10) +
                                    (second - 0x30u) * (10 * 126) + (third - 0x81u) * 10 +
                                    (byte - 0x30u);
      char32_t const cp = gb18030_ranges_code_point(pointer);
      first = second = third = 0;
      if (cp == 0) {
        out.put_error();
      } else {
        out.put(cp);
      }
      continue;
    }
    if (second != 0) {
      if (byte >= 0x81 && byte <= 0xFE) {
        third = byte;
        continue;
      }
      i -= 2;  // prepend second and byte
      first = second = 0;
      out.put_error();
      continue;
    }
    if (first != 0) {
      if (byte >= 0x30 && byte <= 0x39) {
        second = byte;
        continue;
      }
      unsigned char const lead = first;
      first = 0;
      char32_t cp = 0;
      if ((byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFE)) {
        // Trail bytes skip 0x7F, so the upper run's offset is one larger: trail 0x7E gives 62 and
        // trail 0x80 gives 63, which keeps the 190 pointers per lead contiguous.
        unsigned const offset = byte < 0x7F ? 0x40 : 0x41;
        cp = gb18030_code_point((lead - 0x81u) * 190 + (byte - offset));
      }
      if (cp != 0) {
        out.put(cp);
        continue;
      }
      // Only an ASCII trail is read again; a non-ASCII trail is swallowed by the error.
      if (byte < 0x80) --i;  // an ASCII byte is prepended
      out.put_error();
      continue;
    }
    if (byte < 0x80) {
      out.put(byte);
    } else if (byte == 0x80) {
      // A single 0x80 byte decodes to the euro sign; only 0xFF, reaching the last branch, is an
      // error outright.
      out.put(0x20AC);
    } else if (byte <= 0xFE) {
      first = byte;
    } else {
      out.put_error();
    }
  }
}

void decode_big5(bytes_view in, utf8_sink& out) {
  std::size_t const n = in.size();
  std::size_t i = 0;
  unsigned char lead = 0;
  for (;;) {
    if (i == n) {
      if (lead != 0) out.put_error();
      return;
    }
    unsigned char const byte = in[i++];
    if (lead != 0) {
      unsigned char const l = lead;
      lead = 0;
      char32_t cp = 0;
      if ((byte >= 0x40 && byte <= 0x7E) || (byte >= 0xA1 && byte <= 0xFE)) {
        // Trail 0x7E gives 62 and trail 0xA1 gives 63, so the 63 low trails and the 94 high trails
        // make 157 pointers per lead.
        unsigned const offset = byte < 0x7F ? 0x40 : 0x62;
        std::size_t const pointer = (l - 0x81u) * 157 + (byte - offset);
        // Four pointers give a base letter and a combining mark.
        switch (pointer) {
          case 1133:
            out.put(0x00CA);
            out.put(0x0304);
            continue;
          case 1135:
            out.put(0x00CA);
            out.put(0x030C);
            continue;
          case 1164:
            out.put(0x00EA);
            out.put(0x0304);
            continue;
          case 1166:
            out.put(0x00EA);
            out.put(0x030C);
            continue;
          default: cp = big5_code_point(pointer);
        }
      }
      if (cp != 0) {
        out.put(cp);
        continue;
      }
      if (byte < 0x80) --i;
      out.put_error();
      continue;
    }
    if (byte < 0x80) {
      out.put(byte);
    } else if (byte >= 0x81 && byte <= 0xFE) {
      lead = byte;
    } else {
      out.put_error();
    }
  }
}

}  // namespace encoding::detail
