// Where parse errors are, worked out only when someone asked for them: a
// parse without an error sink never comes here. Also the input stream's
// checks (WHATWG HTML, 13.2.3.5), which need a pass over the whole text and
// so run only with a sink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "html/html.h"

namespace html::tokenization {

// Line and column (as html5lib-tests count them, see parse_error_info) of
// positions in one text. Consecutive queries cost the distance between
// them, so errors reported in text order cost linear time overall, however
// long the lines.
class position_tracker {
 public:
  explicit position_tracker(const char* begin) noexcept
      : begin_(begin), at_(begin), line_start_(begin) {}

  struct position {
    std::size_t line;
    std::size_t column;
  };
  position locate(const char* p) noexcept;

 private:
  const char* begin_;
  const char* at_;          // the last position located
  const char* line_start_;  // the start of its line
  std::size_t line_ = 1;
  std::size_t units_ = 0;  // UTF-16 code units in [line_start_, at_)
};

struct error_reporter {
  error_reporter(const std::function<void(const parse_error_info&)>& report_to,
                 const char* text_begin, const char* text_end)
      : sink(report_to), begin(text_begin), end(text_end), where(text_begin), checked(text_begin) {}

  // Whether `p` points into the text (end included: errors at the end).
  bool in_text(const char* p) const noexcept {
    return p != nullptr && !std::less<const char*>{}(p, begin) && !std::less<const char*>{}(end, p);
  }

  // 13.2.3.5: reports every control other than ASCII whitespace and U+0000,
  // every noncharacter and every surrogate before `p` (before the end for
  // nullptr) not reported yet, each adding one to `count`. The text is
  // checked as far as errors are reported, so the checks take one pass
  // however they are interleaved, and keep nothing. A surrogate can only
  // appear as UTF-8's three-byte pattern for it (ED A0..BF xx), which is not
  // UTF-8; it is reported where that pattern is.
  void report_stream_errors_before(const char* p, std::size_t& count);
  // The error itself at `p`.
  void report(parse_error_code code, const char* p);

  const std::function<void(const parse_error_info&)>& sink;
  const char* begin;
  const char* end;
  position_tracker where;
  const char* checked;  // the input stream's checks have looked at [begin, checked)
};

}  // namespace html::tokenization
