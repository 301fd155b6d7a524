#pragma once

// The decode direction of the standard's indexes (section 5), generated from
// its index files. Each lookup returns the code point for a pointer, or 0 when
// the index has none (no index maps any pointer to U+0000).

#include <cstddef>
#include <cstdint>

#include "../generated/index_bounds.h"
#include "encoding/encoding.h"

namespace encoding::detail {

extern const std::uint16_t single_byte_index[single_byte_encoding_count][128];
extern const std::uint16_t jis0208_index[jis0208_count];
extern const std::uint16_t jis0212_index[jis0212_count];
extern const std::uint16_t euc_kr_index[euc_kr_count];
extern const std::uint16_t gb18030_index[gb18030_count];
extern const std::uint16_t big5_index_low[big5_count];
extern const std::uint32_t big5_plane2[(big5_count + 31) / 32];
extern const std::uint32_t gb18030_range_pointers[gb18030_range_count];
extern const std::uint32_t gb18030_range_code_points[gb18030_range_count];

// Row of 128 code points for bytes 0x80..0xFF of a single-byte encoding.
inline const std::uint16_t* single_byte_row(encoding e) noexcept {
  return single_byte_index[static_cast<std::size_t>(e) -
                           static_cast<std::size_t>(encoding::ibm866)];
}

inline char32_t dense_lookup(const std::uint16_t* table, std::size_t first, std::size_t count,
                             std::size_t pointer) noexcept {
  return pointer - first < count ? table[pointer - first] : 0;
}

inline char32_t jis0208_code_point(std::size_t pointer) noexcept {
  return dense_lookup(jis0208_index, jis0208_first_pointer, jis0208_count, pointer);
}
inline char32_t jis0212_code_point(std::size_t pointer) noexcept {
  return dense_lookup(jis0212_index, jis0212_first_pointer, jis0212_count, pointer);
}
inline char32_t euc_kr_code_point(std::size_t pointer) noexcept {
  return dense_lookup(euc_kr_index, euc_kr_first_pointer, euc_kr_count, pointer);
}
inline char32_t gb18030_code_point(std::size_t pointer) noexcept {
  return dense_lookup(gb18030_index, gb18030_first_pointer, gb18030_count, pointer);
}
inline char32_t big5_code_point(std::size_t pointer) noexcept {
  std::size_t const i = pointer - big5_first_pointer;
  if (i >= big5_count) return 0;
  char32_t const low = big5_index_low[i];
  bool const plane2 = (big5_plane2[i / 32] >> (i % 32)) & 1;
  return plane2 ? 0x20000 | low : low;
}

// "Index gb18030 ranges code point" (section 5); 0 for null.
char32_t gb18030_ranges_code_point(std::uint32_t pointer) noexcept;

}  // namespace encoding::detail
