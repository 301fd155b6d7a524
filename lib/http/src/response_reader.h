// Reading one response off a byte stream: the final head (interim responses
// skipped, the head limits) and then the body, framed as RFC 9112 section
// 6.3 says.
#pragma once

#include <expected>
#include <memory>

#include "byte_stream.h"
#include "connect.h"
#include "response_parser.h"

namespace http::detail {

struct head_failure {
  step_failure why;
  // The stream gave nothing back: not one byte of a response. On a reused
  // connection this is how a peer's close of an idle connection shows, and
  // the request may go again on a new one.
  bool dropped = false;
};

// Reads up to the end of the final response head. Bytes after it stay in
// `in.pending`.
std::expected<std::unique_ptr<response_parser>, head_failure> read_head(
    byte_stream& in, clock::time_point deadline);

// Reads the rest of the message whose head `parser` holds into its body.
std::expected<void, step_failure> read_body(byte_stream& in, response_parser& parser,
                                          clock::time_point deadline);

bool is_end_of_stream(const boost::system::error_code& ec);

}  // namespace http::detail
