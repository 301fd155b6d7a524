#pragma once

// Text decoding by the WHATWG Encoding Standard (https://encoding.spec.whatwg.org/):
// the label table, every encoding's decoder, and "decode" with byte order
// mark sniffing. Output is always UTF-8; errors are handled in replacement
// mode (each malformed sequence becomes U+FFFD), so decoding never fails.
// Input is bytes of any length; the tables are constant, so any number of
// threads may decode at once. Memory running out while the output grows
// throws std::bad_alloc.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace encoding {

// One value per encoding of the standard (section 4.2, "Names and labels").
// The single-byte encodings are contiguous, from ibm866 to x_mac_cyrillic.
enum class encoding : std::uint8_t {
  utf_8,
  ibm866,
  iso_8859_2,
  iso_8859_3,
  iso_8859_4,
  iso_8859_5,
  iso_8859_6,
  iso_8859_7,
  iso_8859_8,
  iso_8859_8_i,
  iso_8859_10,
  iso_8859_13,
  iso_8859_14,
  iso_8859_15,
  iso_8859_16,
  koi8_r,
  koi8_u,
  macintosh,
  windows_874,
  windows_1250,
  windows_1251,
  windows_1252,
  windows_1253,
  windows_1254,
  windows_1255,
  windows_1256,
  windows_1257,
  windows_1258,
  x_mac_cyrillic,
  gbk,
  gb18030,
  big5,
  euc_jp,
  iso_2022_jp,
  shift_jis,
  euc_kr,
  replacement,
  utf_16be,
  utf_16le,
  x_user_defined,
};

// The number of encodings, for tables indexed by `encoding`.
inline constexpr std::size_t encoding_count =
    static_cast<std::size_t>(encoding::x_user_defined) + 1;

// "Get an encoding" (section 4.2): leading and trailing ASCII whitespace is
// removed and the label matched ASCII case-insensitively. Nothing when the
// label names no encoding.
std::optional<encoding> get_encoding(std::string_view label) noexcept;

// The encoding's name as the standard spells it ("UTF-8", "Shift_JIS", ...;
// section 4.2, the table of names and labels).
std::string_view name(encoding e) noexcept;

// Whether `bytes` is well-formed UTF-8: what the UTF-8 decoder (section 8.1.1) decodes
// without a replacement (no overlong forms, no surrogates, nothing past
// U+10FFFF, no truncated sequence).
bool is_utf8(std::string_view bytes) noexcept;

// "Decode" (section 6): a UTF-8 byte order mark (EF BB BF) selects UTF-8, FE FF
// UTF-16BE and FF FE UTF-16LE, overriding `fallback`; the mark is dropped.
// Otherwise the bytes are decoded with `fallback`.
std::string decode(std::string_view bytes, encoding fallback);

// "Decode" (section 6) as above, taking the bytes over: when they are valid
// UTF-8 and decode as UTF-8, the result is the same buffer (without its
// mark), never a copy.
std::string decode_owned(std::string bytes, encoding fallback);

// Runs the encoding's decoder (sections 8 to 15) over all of `bytes` in
// replacement mode, as "run an encoding's decoder" (section 4.1) with the
// end of the input, and no byte order mark handling at all (a mark, if
// present, decodes like any other bytes). For UTF-8 this is "UTF-8 decode
// without BOM" (section 6).
std::string decode_without_bom(std::string_view bytes, encoding e);

}  // namespace encoding
