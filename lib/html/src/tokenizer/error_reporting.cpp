#include "error_reporting.h"

#include <cstring>

#include "infra/byte_scan.h"
#include "infra/infra.h"

namespace html::tokenization {

namespace {

// UTF-16 code units in [first, last) of UTF-8 text: one per character, two
// for a four-byte one.
std::size_t utf16_units(const char* first, const char* last) noexcept {
  std::size_t units = 0;
  for (; first != last; ++first) {
    const auto c = static_cast<unsigned char>(*first);
    units += (c & 0xC0) != 0x80;
    units += c >= 0xF0;
  }
  return units;
}

std::size_t count_line_feeds(const char* first, const char* last,
                             const char** last_line_feed) noexcept {
  std::size_t n = 0;
  while (first != last) {
    const void* lf = std::memchr(first, '\n', static_cast<std::size_t>(last - first));
    if (lf == nullptr) break;
    ++n;
    *last_line_feed = static_cast<const char*>(lf);
    first = *last_line_feed + 1;
  }
  return n;
}

// The first byte of [first, last) outside U+0020 to U+007E, or last: the
// bytes the input stream's checks have nothing to say about, skipped
// sixteen at a time.
const char* skip_printable_ascii(const char* first, const char* last) noexcept {
  namespace scan = infra::byte_scan;
  while (last - first >= scan::chunk_size) {
    const scan::byte_mask outside = scan::chunk::load(first).outside_ascii_range<0x20, 0x7E>();
    if (outside != 0) return first + scan::first_set(outside);
    first += scan::chunk_size;
  }
  while (first != last && *first >= 0x20 && *first <= 0x7E) ++first;
  return first;
}

}  // namespace

position_tracker::position position_tracker::locate(const char* p) noexcept {
  if (p >= at_) {
    const char* last_lf = nullptr;
    const std::size_t lines = count_line_feeds(at_, p, &last_lf);
    if (lines != 0) {
      line_ += lines;
      line_start_ = last_lf + 1;
      units_ = utf16_units(line_start_, p);
    } else {
      units_ += utf16_units(at_, p);
    }
  } else if (p >= line_start_) {
    units_ -= utf16_units(p, at_);
  } else {
    const char* ignored = nullptr;
    line_ -= count_line_feeds(p, line_start_, &ignored);
    line_start_ = p;
    while (line_start_ != begin_ && line_start_[-1] != '\n') --line_start_;
    units_ = utf16_units(line_start_, p);
  }
  at_ = p;
  return {line_, units_ + 1};
}

void error_reporter::report_stream_errors_before(const char* p, std::size_t& count) {
  const char* const last = p == nullptr ? end : p;
  auto at = [&](const char* q, parse_error_code code) {
    ++count;
    const position_tracker::position pos = where.locate(q);
    sink(parse_error_info{code, pos.line, pos.column});
  };
  for (; checked < last; ++checked) {
    checked = skip_printable_ascii(checked, last);
    if (checked == last) break;
    const char* q = checked;
    const auto c = static_cast<unsigned char>(*q);
    if (c < 0x80) {
      // C0 controls and U+007F DELETE; TAB, LF, FF and U+0000 are not
      // errors here (CR is gone: newlines are normalised).
      if ((c < 0x20 && c != 0x00 && !infra::is_ascii_whitespace(static_cast<char>(c))) || c == 0x7F)
        at(q, parse_error_code::control_character_in_input_stream);
    } else {
      // The code point that starts here, read as generalized UTF-8 so that
      // a lone surrogate is one; its other bytes need no look of their own.
      const infra::utf8_sequence s = infra::decode_utf8_sequence(
          std::string_view(q, static_cast<std::size_t>(end - q)), infra::utf8_form::generalized);
      const char32_t cp = s.code_point;
      if (infra::is_control(cp))  // U+0080 to U+009F, the C1 controls
        at(q, parse_error_code::control_character_in_input_stream);
      else if (infra::is_surrogate(cp))
        at(q, parse_error_code::surrogate_in_input_stream);
      else if (infra::is_noncharacter(cp))
        at(q, parse_error_code::noncharacter_in_input_stream);
      checked += s.length - 1;
    }
  }
}

void error_reporter::report(parse_error_code code, const char* p) {
  const position_tracker::position pos = where.locate(p);
  sink(parse_error_info{code, pos.line, pos.column});
}

}  // namespace html::tokenization
