// WHATWG HTML, 13.2.5 Tokenization: the tokenizer state machine, pulled one
// token at a time by tree construction (13.2.6), which switches its state
// where the standard says so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "html/html.h"
#include "token.h"

namespace html {

// The states tree construction (and the tokenizer tests) may set.
enum class tokenizer_state : std::uint8_t {
  data,
  rcdata,
  rawtext,
  script_data,
  plaintext,
  cdata_section,
};

class tokenizer {
 public:
  // `input` is the decoded document text, UTF-8, already preprocessed by the
  // caller's rules except for newline normalisation, which the tokenizer does
  // itself (13.2.3.5: CR LF and lone CR become LF). The text must outlive the
  // tokenizer.
  explicit tokenizer(std::string_view input);
  ~tokenizer();
  tokenizer(const tokenizer&) = delete;
  tokenizer& operator=(const tokenizer&) = delete;

  // The next token. Its views stay valid until the next call to next().
  // After end_of_file every further call returns end_of_file again.
  const token& next();

  // Tree construction's state switches (13.2.6: "switch the tokenizer to
  // the RCDATA state" and so on), taking effect for the next token.
  void set_state(tokenizer_state state);

  // The "appropriate end tag token" test uses the last start tag emitted;
  // fragment parsing and the tokenizer tests set it by hand.
  void set_last_start_tag(std::string_view name);

  // 13.2.5.42 Markup declaration open state: "[CDATA[" opens a CDATA section
  // only when there is an adjusted current node and it is not an element in
  // the HTML namespace. Tree construction sets this before every next().
  void set_cdata_allowed(bool allowed);

  // Parse errors are counted always, and reported with their position to
  // `sink` when there is one (nullptr: count only). The sink must outlive
  // the tokenizer. Set it before the first next(). With a sink the input
  // stream's checks (13.2.3.5) run too, as far as errors are reported, so
  // their errors come in text order among the others, and all of them by
  // the end-of-file token.
  void set_error_sink(const std::function<void(const parse_error_info&)>* sink);
  bool reports_errors() const;

  // Reports a parse error that tree construction found (it counts its own):
  // at `where` when that points into the text the tokens view (a character
  // in a characters token's data, say), else at the start of the token
  // next() handed out last. Only with a sink; a no-op without one.
  void report_error(parse_error_code code, const char* where = nullptr);
  // Where report_error would put an error at `where`, as a pointer into the
  // text that stays valid while it does; for errors reported later, about
  // text whose token may be gone by then. Only with a sink.
  const char* error_position(const char* where) const;

  // The tokenizer's own parse errors so far, and the input stream's that
  // have been reported.
  std::size_t error_count() const;

 private:
  struct impl;
  std::unique_ptr<impl> impl_;
};

}  // namespace html
