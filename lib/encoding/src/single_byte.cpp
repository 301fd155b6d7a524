// Single-byte decoder (WHATWG Encoding, section 9.1) and x-user-defined
// (section 14.5.1): both map each byte to one code point, so they share a
// loop over a 256-entry table of ready-made UTF-8 for every byte, with runs of
// ASCII copied a chunk at a time. Chunks that hold non-ASCII go through the
// table without a branch per byte, since mixed text would mispredict it.

#include <array>
#include <cstdint>
#include <cstring>

#include "decoders.h"
#include "indexes.h"
#include "infra/byte_scan.h"
#include "infra/infra.h"

namespace encoding::detail {

namespace {

// UTF-8 of one code point, up to 3 bytes (everything here is in the BMP),
// padded to 4 so it can be stored with one unaligned write.
struct utf8_unit {
  unsigned char bytes[4];
  unsigned char length;
};

using byte_table = std::array<utf8_unit, 256>;

byte_table make_table(const std::uint16_t* row,
                      char32_t (*code_point_of)(const std::uint16_t*, unsigned)) {
  byte_table table{};
  for (unsigned b = 0; b < 0x80; ++b) table[b] = {{static_cast<unsigned char>(b), 0, 0, 0}, 1};
  for (unsigned k = 0; k < 128; ++k) {
    char32_t cp = code_point_of(row, k);
    if (cp == 0) cp = infra::replacement_character;  // pointer with no code point: error
    utf8_unit& u = table[0x80 + k];
    u.length = static_cast<unsigned char>(infra::encode_utf8(cp, reinterpret_cast<char*>(u.bytes)));
  }
  return table;
}

// On a cache-line boundary: the same machine code of this loop ran a third
// slower on a mostly ASCII page when other changes moved its start by 16
// bytes, so its place is fixed rather than left to what precedes it.
[[gnu::aligned(64)]] void decode_with_table(bytes_view in, byte_table const& table,
                                            utf8_sink& out) {
  namespace scan = infra::byte_scan;
  constexpr std::size_t chunk = 4096;
  const unsigned char* p = in.data();
  const unsigned char* const end = p + in.size();
  while (p != end) {
    std::size_t const n = std::min<std::size_t>(chunk, static_cast<std::size_t>(end - p));
    const unsigned char* const chunk_end = p + n;
    out.reserve(3 * n + 4);
    unsigned char* w = out.position();
    unsigned char* const w_start = w;
    const auto put = [&](unsigned char b) {
      utf8_unit const& u = table[b];
      std::memcpy(w, u.bytes, 4);
      w += u.length;
    };
    while (chunk_end - p >= scan::chunk_size) {
      const scan::chunk bytes = scan::chunk::load(p);
      if (bytes.non_ascii() == 0) {
        bytes.store(w);
        w += scan::chunk_size;
      } else {
        for (std::ptrdiff_t k = 0; k != scan::chunk_size; ++k) put(p[k]);
      }
      p += scan::chunk_size;
    }
    while (p != chunk_end) put(*p++);
    out.advance(static_cast<std::size_t>(w - w_start));
  }
}

}  // namespace

void decode_single_byte(bytes_view in, encoding e, utf8_sink& out) {
  byte_table const table = make_table(
      single_byte_row(e), [](const std::uint16_t* row, unsigned k) -> char32_t { return row[k]; });
  decode_with_table(in, table, out);
}

void decode_x_user_defined(bytes_view in, utf8_sink& out) {
  // Bytes 0x80..0xFF become U+F780..U+F7FF.
  byte_table const table =
      make_table(nullptr, [](const std::uint16_t*, unsigned k) -> char32_t { return 0xF780 + k; });
  decode_with_table(in, table, out);
}

}  // namespace encoding::detail
