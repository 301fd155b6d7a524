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
// Each enumerator says where it arises; the failure_phase it ends a get()
// in is the phase that step belongs to.
enum class error_code : std::uint8_t {
  // The address is not one is_fetchable() accepts.
  url_scheme_not_allowed,
  // OpenSSL's set-up or the client's TLS context could not be made.
  tls_context,
  // A connection's SNI or peer name check could not be set.
  tls_setup,
  // The TLS handshake failed; the cause says why (verification too).
  tls_handshake_failed,
  // The host's name could not be resolved; the cause says why.
  dns_error,
  // The thread that runs getaddrinfo could not be started.
  resolver_thread_not_started,
  // The resolver answered with no IPv4 or IPv6 address.
  no_addresses_for_host,
  // No address of the host accepted a connection.
  tcp_connect_error,
  // The CONNECT request could not be written to the proxy.
  error_writing_to_proxy,
  // The proxy's reply to CONNECT could not be read.
  error_reading_from_proxy,
  // The proxy's 200 reply to CONNECT filled the reply buffer before its head ended.
  proxy_headers_too_long,
  // The proxy answered CONNECT with "HTTP/1.1 407".
  proxy_authentication_required,
  // The proxy refused CONNECT: its reply is neither 200 nor "HTTP/1.1 407".
  unsuccessful_tunnel,
  // The proxy closed the stream before its reply to CONNECT was judged.
  unexpected_eof_while_tunneling,
  // The request could not be written to the connection.
  error_writing_request,
  // Reading the response head failed; the cause says why.
  connection_error,
  // The response head does not parse as HTTP/1.1.
  invalid_http_response,
  // The response head is over its byte or field limit.
  message_head_too_large,
  // The peer closed before the head, or the body, was whole.
  connection_closed_before_message_completed,
  // TLS ended without close_notify before the body was whole.
  connection_closed_without_close_notify,
  // The body could not be read to its end; the cause says why.
  error_reading_body,
  // A deadline passed: the head's or the body's.
  operation_timed_out,
  // Ten addresses of one get() were redirects to follow.
  too_many_redirects,
  // Memory ran out (needs none of its own to say so).
  out_of_memory,
  // The trust store could not be read whole for lack of memory.
  out_of_memory_reading_trust_store,
  // OpenSSL found no memory on the way: the root of what it reported.
  openssl_out_of_memory,
  // Words of the operating system, OpenSSL or the HTTP framing, as given (error::words).
  reported,
  // A chunk line or the trailer section is over the head's byte limit.
  chunked_framing_too_large,
};
std::string_view describe(error_code code);

// An error with the chain of errors beneath it, outermost first.
struct error {
  error_code kind = error_code::reported;
  std::string words;  // for error_code::reported
  std::shared_ptr<const error> cause;

  explicit error(error_code c) : kind(c) {}
  error(error_code c, error beneath)
      : kind(c), cause(std::make_shared<const error>(std::move(beneath))) {}
  // Words reported by what lies beneath the client (errno's, OpenSSL's).
  explicit error(std::string reported_words) : words(std::move(reported_words)) {}
  error(std::string reported_words, error beneath)
      : words(std::move(reported_words)),
        cause(std::make_shared<const error>(std::move(beneath))) {}

  // This error's own words, without its causes.
  std::string_view text() const {
    return kind == error_code::reported ? std::string_view(words) : describe(kind);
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

struct client_options {
  // From handing over the request to the final response head, redirects
  // included; and, separately, from the start of the body read to its end.
  std::chrono::milliseconds head_timeout = std::chrono::seconds(30);
  std::chrono::milliseconds body_timeout = std::chrono::seconds(30);
  // Asked once per request (each redirect hop too) which proxy to use.
  // Empty, or returning nothing: the request goes directly.
  std::function<std::optional<proxy_endpoint>(const url::url_record&)> proxy_for;
};

// Whether the client may fetch `address`: its scheme is http or https and
// it has a host that is neither null nor empty. get() refuses any other
// address, and a redirect is followed only to one that passes.
bool is_fetchable(const url::url_record& address);

// One GET of `address` (one is_fetchable() accepts) with redirects.
// Nothing is thrown: memory running out is a failure of the phase it
// happens in, with the cause "out of memory", and so is an exception on one
// of the client's own threads, carried back to the caller's.
std::expected<response, failure> get(const url::url_record& address,
                                     const client_options& options = {});

}  // namespace http
