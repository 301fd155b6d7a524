// Reading one response off a byte stream: the final head (interim responses
// skipped, the head limits) and then the body, framed as RFC 9112 section
// 6.3 says.
#pragma once

#include <expected>
#include <memory>

#include "byte_stream.h"
#include "event_loop.h"
#include "response_parser.h"
#include "step_failure.h"

namespace http::detail {

// Reads up to the end of the final response head. Bytes after it stay in
// `in.pending`.
std::expected<std::unique_ptr<response_parser>, head_failure> read_head(byte_stream& in,
                                                                        clock::time_point deadline);

// Reads the rest of the message whose head `parser` holds into its body.
std::expected<void, step_failure> read_body(byte_stream& in, response_parser& parser,
                                            clock::time_point deadline);

}  // namespace http::detail
