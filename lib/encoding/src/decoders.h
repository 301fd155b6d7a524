#pragma once

// One decoder per encoding family (WHATWG Encoding, sections 8 to 14). Each runs
// over the whole input, end-of-queue included, in replacement error mode,
// appending UTF-8 to the sink. "Prepend to the stream" is stepping the read
// position back, which never revisits a byte more than a bounded number of
// times, so every decoder is linear in its input.

#include <cstddef>
#include <span>
#include <string_view>

#include "encoding/encoding.h"
#include "utf8_sink.h"

namespace encoding::detail {

using bytes_view = std::span<const unsigned char>;

void decode_utf_8(bytes_view in, utf8_sink& out);
void decode_utf_16(bytes_view in, bool big_endian, utf8_sink& out);
void decode_single_byte(bytes_view in, encoding e, utf8_sink& out);
void decode_x_user_defined(bytes_view in, utf8_sink& out);
void decode_gb18030(bytes_view in, utf8_sink& out);
void decode_big5(bytes_view in, utf8_sink& out);
void decode_euc_jp(bytes_view in, utf8_sink& out);
void decode_iso_2022_jp(bytes_view in, utf8_sink& out);
void decode_shift_jis(bytes_view in, utf8_sink& out);
void decode_euc_kr(bytes_view in, utf8_sink& out);

inline bytes_view as_bytes(std::string_view s) noexcept {
  return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

}  // namespace encoding::detail
