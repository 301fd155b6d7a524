// The UTF-8 validator that the decoders, the URL parser, the HTTP client and
// the proxy table share: valid input is the common case, so ASCII is skipped
// a chunk at a time and each multi-byte sequence is read by the one UTF-8
// decoder step (decode_utf8_sequence).
#include "infra/byte_scan.h"
#include "infra/infra.h"

namespace infra {

std::size_t valid_utf8_prefix(std::string_view bytes) noexcept {
  const char* const begin = bytes.data();
  const char* const end = begin + bytes.size();
  const char* p = begin;
  while (p != end) {
    // Skip ASCII a chunk at a time, stopping on the first byte >= 0x80.
    while (end - p >= byte_scan::chunk_size) {
      const byte_scan::byte_mask non_ascii = byte_scan::chunk::load(p).non_ascii();
      if (non_ascii == 0) {
        p += byte_scan::chunk_size;
        continue;
      }
      p += byte_scan::first_set(non_ascii);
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
