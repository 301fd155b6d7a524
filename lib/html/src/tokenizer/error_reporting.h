// Where parse errors are, worked out only when someone asked for them: a
// parse without an error sink never comes here. Also the input stream's
// checks (WHATWG HTML, 13.2.3.5), which need a pass over the whole text and
// so run only with a sink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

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

// An error the input stream's checks found, by its offset in the text.
struct stream_error {
  std::size_t offset;
  parse_error_code code;
};

// 13.2.3.5: every control other than ASCII whitespace and U+0000, every
// noncharacter and every surrogate in [first, last), in order. A surrogate
// can only appear as UTF-8's three-byte pattern for it (ED A0..BF xx), which
// is not UTF-8; it is reported where that pattern is.
std::vector<stream_error> check_input_stream(const char* first, const char* last);

struct error_reporter {
  error_reporter(const std::function<void(const parse_error_info&)>& sink, const char* begin, const char* end)
      : sink(sink), begin(begin), end(end), where(begin), stream_errors(check_input_stream(begin, end)) {}

  // Whether `p` points into the text (end included: errors at the end).
  bool in_text(const char* p) const noexcept {
    return p != nullptr && !std::less<const char*>{}(p, begin) && !std::less<const char*>{}(end, p);
  }

  // Reports the input stream's errors before `p` (all of them for nullptr),
  // then, with a code, the error itself at `p`.
  void flush_stream_errors(const char* p, std::size_t& count);
  void report(parse_error_code code, const char* p);

  const std::function<void(const parse_error_info&)>& sink;
  const char* begin;
  const char* end;
  position_tracker where;
  std::vector<stream_error> stream_errors;
  std::size_t next_stream_error = 0;
};

}  // namespace html::tokenization
