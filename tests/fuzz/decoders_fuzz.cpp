// Every decoder of the Encoding Standard. Input: one byte choosing the
// encoding, then the bytes to decode.
//
// Invariants: the output is well-formed UTF-8 whatever the input; "decode"
// on a copy and on bytes taken over agree; UTF-8 input that is already
// valid comes out unchanged; a byte order mark overrides the encoding.
#include <cstdint>
#include <string>

#include "encoding/encoding.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto e = static_cast<encoding::encoding>(data[0] % encoding::encoding_count);
  const std::string_view bytes = fuzz::as_text(data + 1, size - 1);

  const std::string plain = encoding::decode_without_bom(bytes, e);
  if (!fuzz::is_valid_utf8(plain)) fuzz::fail("decoder output is not UTF-8", encoding::name(e));

  const std::string sniffed = encoding::decode(bytes, e);
  if (!fuzz::is_valid_utf8(sniffed)) fuzz::fail("decode output is not UTF-8", encoding::name(e));
  if (encoding::decode_owned(std::string(bytes), e) != sniffed) {
    fuzz::fail("decode and decode_owned disagree", encoding::name(e));
  }

  // WHATWG Encoding, 6 "decode": the mark decides, and is dropped.
  std::string_view rest = bytes;
  encoding::encoding chosen = e;
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    chosen = encoding::encoding::utf_8;
    rest.remove_prefix(3);
  } else if (bytes.starts_with("\xFE\xFF")) {
    chosen = encoding::encoding::utf_16be;
    rest.remove_prefix(2);
  } else if (bytes.starts_with("\xFF\xFE")) {
    chosen = encoding::encoding::utf_16le;
    rest.remove_prefix(2);
  }
  if (encoding::decode_without_bom(rest, chosen) != sniffed) {
    fuzz::fail("decode does not follow the byte order mark", encoding::name(e));
  }

  if (e == encoding::encoding::utf_8 && fuzz::is_valid_utf8(bytes) && plain != bytes) {
    fuzz::fail("valid UTF-8 changed by the UTF-8 decoder");
  }
  if (bytes.empty() && !plain.empty()) fuzz::fail("empty input gave text", encoding::name(e));

  // A single-byte decoder (and x-user-defined) gives one code point per byte.
  const bool single_byte =
      (e >= encoding::encoding::ibm866 && e <= encoding::encoding::x_mac_cyrillic) ||
      e == encoding::encoding::x_user_defined;
  if (single_byte) {
    std::size_t code_points = 0;
    for (const char c : plain) code_points += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    if (code_points != bytes.size())
      fuzz::fail("single-byte decoder changed the length", encoding::name(e));
  }
  // The replacement decoder: one U+FFFD for any non-empty input.
  if (e == encoding::encoding::replacement && plain != (bytes.empty() ? "" : "\xEF\xBF\xBD")) {
    fuzz::fail("replacement decoder gave more than one U+FFFD");
  }
  return 0;
}
