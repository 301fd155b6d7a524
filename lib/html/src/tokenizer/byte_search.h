// Skipping runs of ordinary bytes sixteen at a time: the first byte of
// [first, last) that a chunk test passes (one of Bytes, or either of a pair
// or one of Bytes), or last.
#pragma once

#include "infra/byte_scan.h"

namespace html::tokenization {

// The first byte of [first, last) that passes: a chunk at a time by
// `chunk_hits` (the chunk's mask), then byte by byte by `is_hit` in the last
// bytes, too few for a chunk.
template <typename ChunkHits, typename IsHit>
[[gnu::always_inline]] inline const char* find_first(const char* first, const char* last,
                                                     ChunkHits chunk_hits, IsHit is_hit) noexcept {
  namespace scan = infra::byte_scan;
  while (last - first >= scan::chunk_size) {
    const scan::byte_mask hits = chunk_hits(scan::chunk::load(first));
    if (hits != 0) return first + scan::first_set(hits);
    first += scan::chunk_size;
  }
  for (; first != last; ++first) {
    if (is_hit(*first)) return first;
  }
  return last;
}

template <char... Bytes>
inline const char* find_first_of(const char* first, const char* last) noexcept {
  return find_first(
      first, last, [](const infra::byte_scan::chunk& c) { return c.equal_to_any<Bytes...>(); },
      [](char c) { return ((c == Bytes) || ...); });
}

// The same for A, B and Bytes where A and B are a single bit apart (the
// quote of an attribute value and "&"): a compare fewer a chunk.
template <char A, char B, char... Bytes>
inline const char* find_first_of_pair_or(const char* first, const char* last) noexcept {
  return find_first(
      first, last,
      [](const infra::byte_scan::chunk& c) { return c.equal_to_pair_or_any<A, B, Bytes...>(); },
      [](char c) { return c == A || c == B || ((c == Bytes) || ...); });
}

// A 256-entry byte class as a constexpr table.
struct byte_class {
  bool member[256] = {};
  constexpr bool operator()(char c) const noexcept { return member[static_cast<unsigned char>(c)]; }
};

}  // namespace html::tokenization
