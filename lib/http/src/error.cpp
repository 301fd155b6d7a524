// The words of lib/http's errors, made only where they are shown, and what
// counts as the end of a stream for every step that reads.
#include <boost/asio/error.hpp>
#include <boost/asio/ssl/error.hpp>

#include "http/http.h"
#include "step_failure.h"

namespace http {

std::string_view describe(error_code code) {
  switch (code) {
#define AUTHORSIFT_HTTP_ERROR_WORDS(name, words) \
  case error_code::name: return words;
    AUTHORSIFT_HTTP_ERROR_CODES(AUTHORSIFT_HTTP_ERROR_WORDS)
#undef AUTHORSIFT_HTTP_ERROR_WORDS
  }
  return "error";
}

std::string describe(const error& e) {
  std::string text;
  for (const error* c = &e; c != nullptr; c = c->cause.get()) {
    if (c != &e) text += ": ";
    text += c->text();
  }
  return text;
}

}  // namespace http

namespace http::detail {

bool is_end_of_stream(const boost::system::error_code& ec) {
  return ec == boost::asio::error::eof || ec == boost::asio::ssl::error::stream_truncated;
}

}  // namespace http::detail
