// A stream of bytes read with a deadline: a connection, or for
// http::read_response any source of bytes.
#pragma once

#include <boost/asio/buffer.hpp>
#include <boost/system/error_code.hpp>

#include <string>

#include "event_loop.h"

namespace http::detail {

struct io_result {
  boost::system::error_code ec;
  std::size_t bytes = 0;
  bool timed_out = false;
};

class byte_stream {
 public:
  // Reads at least one byte into `into`, or reports the end of the stream
  // (asio::error::eof; ssl::error::stream_truncated for TLS without
  // close_notify), an error, or that `deadline` passed.
  virtual io_result read_some(asio::mutable_buffer into, clock::time_point deadline) = 0;

  // Bytes received beyond the response that was read last.
  std::string pending;

 protected:
  ~byte_stream() = default;
};

}  // namespace http::detail
