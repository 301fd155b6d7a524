// Skipping runs of ordinary bytes sixteen at a time: the first byte of
// [first, last) equal to one of Bytes, or last.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace html::tokenization {

template <char... Bytes>
inline const char* find_first_of(const char* first, const char* last) noexcept {
#if defined(__SSE2__)
  while (last - first >= 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first));
    __m128i hits = _mm_setzero_si128();
    ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(chunk, _mm_set1_epi8(Bytes)))), ...);
    const int mask = _mm_movemask_epi8(hits);
    if (mask != 0) return first + __builtin_ctz(static_cast<unsigned>(mask));
    first += 16;
  }
#endif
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
