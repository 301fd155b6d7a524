// The words of lib/http's errors, made only where they are shown, and what
// counts as the end of a stream for every step that reads.
#include <boost/asio/error.hpp>
#include <boost/asio/ssl/error.hpp>

#include "http/http.h"
#include "step_failure.h"

namespace http {

std::string_view describe(error_code code) {
  // clang-format off
  switch (code) {
    case error_code::url_scheme_not_allowed: return "URL scheme is not allowed";
    case error_code::tls_context: return "tls context";
    case error_code::tls_setup: return "tls setup";
    case error_code::tls_handshake_failed: return "tls handshake failed";
    case error_code::dns_error: return "dns error";
    case error_code::resolver_thread_not_started: return "cannot start the resolver thread";
    case error_code::no_addresses_for_host: return "no addresses for host";
    case error_code::tcp_connect_error: return "tcp connect error";
    case error_code::error_writing_to_proxy: return "error writing to proxy";
    case error_code::error_reading_from_proxy: return "error reading from proxy";
    case error_code::proxy_headers_too_long: return "proxy headers too long for tunnel";
    case error_code::proxy_authentication_required: return "proxy authentication required";
    case error_code::unsuccessful_tunnel: return "unsuccessful tunnel";
    case error_code::unexpected_eof_while_tunneling: return "unexpected eof while tunneling";
    case error_code::error_writing_request: return "error writing request";
    case error_code::connection_error: return "connection error";
    case error_code::invalid_http_response: return "invalid HTTP response";
    case error_code::message_head_too_large: return "message head is too large";
    case error_code::connection_closed_before_message_completed: return "connection closed before message completed";
    case error_code::connection_closed_without_close_notify: return "connection closed without TLS close_notify";
    case error_code::error_reading_body: return "error reading a body from connection";
    case error_code::operation_timed_out: return "operation timed out";
    case error_code::too_many_redirects: return "too many redirects";
    case error_code::out_of_memory: return "out of memory";
    case error_code::out_of_memory_reading_trust_store: return "out of memory reading the trust store";
    case error_code::openssl_out_of_memory: return "OpenSSL ran out of memory";
    case error_code::reported: return {};
    case error_code::chunked_framing_too_large: return "chunk line or trailer section is too large";
  }
  // clang-format on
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
