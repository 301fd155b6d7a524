#include "utf8.h"

namespace url::detail {
namespace {

// What a lead byte asks of the bytes after it (WHATWG Encoding, 8.1.1): how
// many continuation bytes, and the range of the first one, which rules out
// overlong forms, surrogates and values above U+10FFFF. False for a byte that
// cannot start a sequence.
struct sequence_rule {
  int continuation_bytes = 0;
  unsigned char first_lower = 0x80;
  unsigned char first_upper = 0xBF;
};

bool rule_for_lead(unsigned char lead, sequence_rule& rule) {
  rule = {};
  if (lead >= 0xC2 && lead <= 0xDF) {
    rule.continuation_bytes = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    rule.continuation_bytes = 2;
    if (lead == 0xE0) rule.first_lower = 0xA0;
    if (lead == 0xED) rule.first_upper = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    rule.continuation_bytes = 3;
    if (lead == 0xF0) rule.first_lower = 0x90;
    if (lead == 0xF4) rule.first_upper = 0x8F;
  } else {
    return false;
  }
  return true;
}

// The end of the longest prefix of the sequence at `i` that the rule
// allows; the sequence is complete when that covers every continuation byte.
std::size_t sequence_end(std::string_view bytes, std::size_t i, const sequence_rule& rule, bool& complete) {
  unsigned char lower = rule.first_lower;
  unsigned char upper = rule.first_upper;
  std::size_t j = i + 1;
  int seen = 0;
  while (seen < rule.continuation_bytes && j < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[j]);
    if (b < lower || b > upper) break;
    lower = 0x80;
    upper = 0xBF;
    ++j;
    ++seen;
  }
  complete = seen == rule.continuation_bytes;
  return j;
}

}  // namespace

void append_well_formed_utf8(std::string& out, std::string_view bytes, bool drop_tab_newline) {
  static constexpr char replacement[] = "\xEF\xBF\xBD";
  out.reserve(out.size() + bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      if (!(drop_tab_newline && (lead == '\t' || lead == '\n' || lead == '\r'))) out.push_back(bytes[i]);
      ++i;
      continue;
    }
    sequence_rule rule;
    if (!rule_for_lead(lead, rule)) {
      out.append(replacement, 3);
      ++i;
      continue;
    }
    bool complete = false;
    const std::size_t end = sequence_end(bytes, i, rule, complete);
    if (complete) {
      out.append(bytes.data() + i, end - i);
    } else {
      // The bytes read so far are one maximal subpart; the byte that broke
      // the sequence is read again as the start of the next one.
      out.append(replacement, 3);
    }
    i = end;
  }
}

}  // namespace url::detail
