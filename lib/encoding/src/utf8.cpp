// UTF-8 decoder (WHATWG Encoding, section 8.1.1).
//
// Valid input is the common case and is handled by infra's validator, which
// skips ASCII sixteen bytes at a time and checks multi-byte sequences against
// the same bounds the standard's decoder uses. Only at the first invalid byte
// does the standard's byte-at-a-time state machine take over, for one
// sequence, which yields exactly one U+FFFD per maximal subpart.

#include "decoders.h"
#include "infra/infra.h"

namespace encoding::detail {

namespace {

// The standard's UTF-8 decoder, run from a fresh state over one sequence
// starting at p (not ASCII-only input: the caller is at an invalid byte, but
// this handles any). Returns how many bytes it consumed; a byte that ends a
// sequence early is left for the next sequence, as "prepend" requires.
std::size_t decode_one(const unsigned char* p, const unsigned char* end, utf8_sink& out) {
  unsigned char const c = p[0];
  std::size_t needed;
  unsigned char lower = 0x80;
  unsigned char upper = 0xBF;
  char32_t cp;
  if (c < 0x80) {
    out.put(c);
    return 1;
  } else if (c >= 0xC2 && c <= 0xDF) {
    needed = 1;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    if (c == 0xE0) lower = 0xA0;
    if (c == 0xED) upper = 0x9F;
    needed = 2;
    cp = c & 0xF;
  } else if (c >= 0xF0 && c <= 0xF4) {
    if (c == 0xF0) lower = 0x90;
    if (c == 0xF4) upper = 0x8F;
    needed = 3;
    cp = c & 0x7;
  } else {
    out.put_error();
    return 1;
  }
  for (std::size_t seen = 1; seen <= needed; ++seen) {
    if (p + seen == end) {
      // End of queue inside a sequence: one error for all of it.
      out.put_error();
      return seen;
    }
    unsigned char const b = p[seen];
    if (b < lower || b > upper) {
      out.put_error();
      return seen;  // b is prepended: it starts the next sequence
    }
    lower = 0x80;
    upper = 0xBF;
    cp = (cp << 6) | (b & 0x3F);
  }
  out.put(cp);
  return needed + 1;
}

}  // namespace

void decode_utf_8(bytes_view in, utf8_sink& out) {
  const unsigned char* p = in.data();
  const unsigned char* const end = p + in.size();
  while (p != end) {
    std::size_t const valid = infra::valid_utf8_prefix(
        std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p)));
    out.append(p, valid);
    p += valid;
    if (p == end) break;
    p += decode_one(p, end, out);
  }
}

}  // namespace encoding::detail
