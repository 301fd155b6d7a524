// HTTP/1.1 client over TCP and TLS (OpenSSL), blocking from the caller's side.
//
// Every call of `get` builds a client of its own (TLS context, connection
// pool, resolver threads), follows redirects, reads the whole body, and
// releases all of it before returning: no connection, thread or descriptor
// outlives the call.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace url {
class url_record;
}

namespace http {

// A proxy a request travels through: an "https" request opens a CONNECT
// tunnel through it, an "http" request is sent to it in absolute form.
struct proxy_endpoint {
  bool tls = false;     // the proxy's own scheme is https
  std::string host;     // as the URL parser serializes it (IPv6 in brackets)
  std::uint16_t port = 0;
  // "user:password", the input of Basic credentials (RFC 7617). A secret:
  // never part of any error text or diagnostic.
  std::optional<std::string> basic_credentials;
};

// What went wrong at one step of an exchange; describe() gives the words.
enum class error_code : std::uint8_t {
  url_scheme_not_allowed,
  tls_context,
  tls_setup,
  tls_handshake_failed,
  dns_error,
  resolver_thread_not_started,
  no_addresses_for_host,
  tcp_connect_error,
  error_writing_to_proxy,
  error_reading_from_proxy,
  proxy_headers_too_long,
  proxy_authentication_required,
  unsuccessful_tunnel,
  unexpected_eof_while_tunneling,
  error_writing_request,
  connection_error,
  invalid_http_response,
  message_head_too_large,
  connection_closed_before_message_completed,
  connection_closed_without_close_notify,
  error_reading_body,
  operation_timed_out,
  too_many_redirects,
  out_of_memory,
  out_of_memory_reading_trust_store,
  openssl_out_of_memory,
  // Words of the operating system, OpenSSL, the HTTP framing or the URL
  // parser, carried as they were given (error::words).
  reported,
};
std::string_view describe(error_code code);

// An error with the chain of errors beneath it, outermost first.
struct error {
  error_code code = error_code::reported;
  std::string words;  // for error_code::reported
  std::shared_ptr<const error> cause;

  explicit error(error_code c) : code(c) {}
  error(error_code c, error beneath)
      : code(c), cause(std::make_shared<const error>(std::move(beneath))) {}
  // Words reported by what lies beneath the client (errno's, OpenSSL's).
  explicit error(std::string reported_words) : words(std::move(reported_words)) {}
  error(std::string reported_words, error beneath)
      : words(std::move(reported_words)),
        cause(std::make_shared<const error>(std::move(beneath))) {}

  // This error's own words, without its causes.
  std::string_view text() const {
    return code == error_code::reported ? std::string_view(words) : describe(code);
  }
};

// "error: cause: cause of cause ...", each in its words.
std::string describe(const error& e);

// Which phase of the exchange failed.
enum class failure_phase : std::uint8_t {
  build,         // the client (TLS context, threads) could not be made
  request,       // before the final response head arrived
  redirect,      // too many redirects
  body,          // the body could not be read to its end
  body_timeout,  // the body did not arrive within its deadline
};

struct failure {
  failure_phase phase{};
  error cause;
};

// The final response: its status, its first Content-Type field, and the
// whole body as received after transfer decoding (no content codings).
struct response {
  std::uint16_t status = 0;
  std::optional<std::string> content_type;
  std::string body;
};

// Numeric IP addresses for a host, in the resolver's order, or the
// resolver's error text.
using resolve_result = std::expected<std::vector<std::string>, std::string>;

struct client_options {
  // From handing over the request to the final response head, redirects
  // included; and, separately, from the start of the body read to its end.
  std::chrono::milliseconds head_timeout = std::chrono::seconds(30);
  std::chrono::milliseconds body_timeout = std::chrono::seconds(30);
  // Asked once per request (each redirect hop too) which proxy to use.
  // Empty, or returning nothing: the request goes directly.
  std::function<std::optional<proxy_endpoint>(const url::url_record&)> proxy_for;
  // Replaces getaddrinfo, e.g. to pin a name to a test address; still
  // called off the driving thread.
  std::function<resolve_result(const std::string& host, std::uint16_t port)> resolver;
};

// One GET of `address` (an http or https URL with a host) with redirects.
// Nothing is thrown: memory running out is a failure of the phase it
// happens in, with the cause "out of memory", and so is an exception on one
// of the client's own threads, carried back to the caller's.
std::expected<response, failure> get(const url::url_record& address,
                                     const client_options& options = {});

}  // namespace http
