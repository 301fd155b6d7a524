#include "decoders.h"
#include "encoding/encoding.h"
#include "infra/infra.h"

namespace encoding {

namespace {

using detail::bytes_view;

// Room for typical growth: ASCII-heavy text keeps its size, legacy CJK text
// shrinks or grows by half. The sink grows on demand beyond this.
std::size_t expected_output(std::size_t input, encoding e) noexcept {
  return e == encoding::utf_8 ? input : input + input / 2;
}

std::string run_decoder(bytes_view in, encoding e) {
  detail::utf8_sink out(expected_output(in.size(), e));
  switch (e) {
    case encoding::utf_8: detail::decode_utf_8(in, out); break;
    case encoding::gbk:
    case encoding::gb18030:
      // GBK's decoder is gb18030's (section 10.1.1).
      detail::decode_gb18030(in, out);
      break;
    case encoding::big5: detail::decode_big5(in, out); break;
    case encoding::euc_jp: detail::decode_euc_jp(in, out); break;
    case encoding::iso_2022_jp: detail::decode_iso_2022_jp(in, out); break;
    case encoding::shift_jis: detail::decode_shift_jis(in, out); break;
    case encoding::euc_kr: detail::decode_euc_kr(in, out); break;
    case encoding::replacement:
      // Section 14.1.1: one error for a non-empty stream, then finished.
      if (!in.empty()) out.put_error();
      break;
    case encoding::utf_16be: detail::decode_utf_16(in, true, out); break;
    case encoding::utf_16le: detail::decode_utf_16(in, false, out); break;
    case encoding::x_user_defined: detail::decode_x_user_defined(in, out); break;
    default: detail::decode_single_byte(in, e, out); break;
  }
  return std::move(out).finish();
}

// "BOM sniff" (section 6): the UTF-8 mark is tested first and needs all three bytes.
std::optional<encoding> bom_sniff(bytes_view in, std::size_t& bom_length) noexcept {
  if (in.size() >= 3 && in[0] == 0xEF && in[1] == 0xBB && in[2] == 0xBF) {
    bom_length = 3;
    return encoding::utf_8;
  }
  if (in.size() >= 2 && in[0] == 0xFE && in[1] == 0xFF) {
    bom_length = 2;
    return encoding::utf_16be;
  }
  if (in.size() >= 2 && in[0] == 0xFF && in[1] == 0xFE) {
    bom_length = 2;
    return encoding::utf_16le;
  }
  bom_length = 0;
  return std::nullopt;
}

}  // namespace

bool is_utf8(std::string_view bytes) noexcept { return infra::is_utf8(bytes); }

std::string decode_without_bom(std::string_view bytes, encoding e) {
  return run_decoder(detail::as_bytes(bytes), e);
}

std::string decode(std::string_view bytes, encoding fallback) {
  bytes_view in = detail::as_bytes(bytes);
  std::size_t bom_length = 0;
  encoding const e = bom_sniff(in, bom_length).value_or(fallback);
  in = in.subspan(bom_length);
  if (e == encoding::utf_8 && infra::is_utf8(bytes.substr(bom_length))) {
    // Valid UTF-8 decodes to itself: one copy.
    return std::string(bytes.substr(bom_length));
  }
  return run_decoder(in, e);
}

std::string decode_owned(std::string bytes, encoding fallback) {
  bytes_view const in = detail::as_bytes(bytes);
  std::size_t bom_length = 0;
  encoding const e = bom_sniff(in, bom_length).value_or(fallback);
  if (e == encoding::utf_8 && infra::is_utf8(std::string_view(bytes).substr(bom_length))) {
    // Valid UTF-8 decodes to itself: hand the buffer back without the mark.
    bytes.erase(0, bom_length);
    return bytes;
  }
  return run_decoder(in.subspan(bom_length), e);
}

}  // namespace encoding
