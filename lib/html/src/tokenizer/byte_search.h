// Skipping runs of ordinary bytes sixteen at a time: the first byte of
// [first, last) equal to one of Bytes, or last.
#pragma once

#include "infra/byte_scan.h"

namespace html::tokenization {

template <char... Bytes>
inline const char* find_first_of(const char* first, const char* last) noexcept {
  namespace scan = infra::byte_scan;
  while (last - first >= scan::chunk_size) {
    const scan::byte_mask hits = scan::chunk::load(first).equal_to_any<Bytes...>();
    if (hits != 0) return first + scan::first_set(hits);
    first += scan::chunk_size;
  }
  for (; first != last; ++first) {
    const char c = *first;
    if (((c == Bytes) || ...)) return first;
  }
  return last;
}

// A 256-entry byte class as a constexpr table.
struct byte_class {
  bool member[256] = {};
  constexpr bool operator()(char c) const noexcept { return member[static_cast<unsigned char>(c)]; }
};

}  // namespace html::tokenization
