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

// What went wrong at one step of an exchange, and its words: the one list
// the enum, describe() and the documentation's table come from. Each entry
// says where it arises; the failure_phase it ends a get() in is the phase
// that step belongs to. An entry without words takes them from error::words.
// (Block comments only: a line comment would swallow the line after it.)
#define AUTHORSIFT_HTTP_ERROR_CODES(X)                                                        \
  /* The address is not one is_fetchable() accepts. */                                        \
  X(url_scheme_not_allowed, "URL scheme is not allowed")                                      \
  /* OpenSSL's set-up or the client's TLS context could not be made. */                       \
  X(tls_context, "tls context")                                                               \
  /* A connection's SNI or peer name check could not be set. */                               \
  X(tls_setup, "tls setup")                                                                   \
  /* The TLS handshake failed; the cause says why (verification too). */                      \
  X(tls_handshake_failed, "tls handshake failed")                                             \
  /* The host's name could not be resolved; the cause says why. */                            \
  X(dns_error, "dns error")                                                                   \
  /* The thread that runs getaddrinfo could not be started. */                                \
  X(resolver_thread_not_started, "cannot start the resolver thread")                          \
  /* The resolver answered with no IPv4 or IPv6 address. */                                   \
  X(no_addresses_for_host, "no addresses for host")                                           \
  /* No address of the host accepted a connection. */                                         \
  X(tcp_connect_error, "tcp connect error")                                                   \
  /* The CONNECT request could not be written to the proxy. */                                \
  X(error_writing_to_proxy, "error writing to proxy")                                         \
  /* The proxy's reply to CONNECT could not be read. */                                       \
  X(error_reading_from_proxy, "error reading from proxy")                                     \
  /* The proxy's 200 reply to CONNECT filled the reply buffer before its head ended. */       \
  X(proxy_headers_too_long, "proxy headers too long for tunnel")                              \
  /* The proxy answered CONNECT with "HTTP/1.1 407". */                                       \
  X(proxy_authentication_required, "proxy authentication required")                           \
  /* The proxy refused CONNECT: its reply is neither 200 nor "HTTP/1.1 407". */               \
  X(unsuccessful_tunnel, "unsuccessful tunnel")                                               \
  /* The proxy closed the stream before its reply to CONNECT was judged. */                   \
  X(unexpected_eof_while_tunneling, "unexpected eof while tunneling")                         \
  /* The request could not be written to the connection. */                                   \
  X(error_writing_request, "error writing request")                                           \
  /* Reading the response head failed; the cause says why. */                                 \
  X(connection_error, "connection error")                                                     \
  /* The response head does not parse as HTTP/1.1. */                                         \
  X(invalid_http_response, "invalid HTTP response")                                           \
  /* The response head is over its byte or field limit. */                                    \
  X(message_head_too_large, "message head is too large")                                      \
  /* The peer closed before the head, or the body, was whole. */                              \
  X(connection_closed_before_message_completed, "connection closed before message completed") \
  /* TLS ended without close_notify before the body was whole. */                             \
  X(connection_closed_without_close_notify, "connection closed without TLS close_notify")     \
  /* The body could not be read to its end; the cause says why. */                            \
  X(error_reading_body, "error reading a body from connection")                               \
  /* A deadline passed: the head's or the body's. */                                          \
  X(operation_timed_out, "operation timed out")                                               \
  /* Ten addresses of one get() were redirects to follow. */                                  \
  X(too_many_redirects, "too many redirects")                                                 \
  /* Memory ran out (needs none of its own to say so). */                                     \
  X(out_of_memory, "out of memory")                                                           \
  /* The trust store could not be read whole for lack of memory. */                           \
  X(out_of_memory_reading_trust_store, "out of memory reading the trust store")               \
  /* OpenSSL found no memory on the way: the root of what it reported. */                     \
  X(openssl_out_of_memory, "OpenSSL ran out of memory")                                       \
  /* Words of the operating system, OpenSSL or the HTTP framing, as given. */                 \
  X(reported, "")                                                                             \
  /* A chunk line or the trailer section is over the head's byte limit. */                    \
  X(chunked_framing_too_large, "chunk line or trailer section is too large")                  \
  /* The step that failed and the peer it failed with (the proxy, the site or a redirect */   \
  /* target, by host and port), as made where it failed: "connecting to the proxy */          \
  /* 127.0.0.1:1". The step's own error is its cause; a time-out in the step has it as */     \
  /* its cause instead. */                                                                    \
  X(at_peer, "")                                                                              \
  /* Verification found no issuer, and the trust store it ran against had not loaded; */      \
  /* the cause names the file or folder and why. */                                           \
  X(trust_store_not_loaded, "the trust store was not loaded")

enum class error_code : std::uint8_t {
#define AUTHORSIFT_HTTP_ERROR_ENUMERATOR(name, words) name,
  AUTHORSIFT_HTTP_ERROR_CODES(AUTHORSIFT_HTTP_ERROR_ENUMERATOR)
#undef AUTHORSIFT_HTTP_ERROR_ENUMERATOR
};
// The code's words; empty for those whose words are error::words.
std::string_view describe(error_code code);

// An error with the chain of errors beneath it, outermost first.
struct error {
  error_code kind = error_code::reported;
  std::string words;  // for the codes without words of their own (reported, at_peer)
  std::shared_ptr<const error> cause;

  explicit error(error_code c) : kind(c) {}
  error(error_code c, error beneath)
      : kind(c), cause(std::make_shared<const error>(std::move(beneath))) {}
  // Words reported by what lies beneath the client (errno's, OpenSSL's).
  explicit error(std::string reported_words) : words(std::move(reported_words)) {}
  error(error_code c, std::string own_words) : kind(c), words(std::move(own_words)) {}
  error(error_code c, std::string own_words, error beneath)
      : kind(c),
        words(std::move(own_words)),
        cause(std::make_shared<const error>(std::move(beneath))) {}
  error(std::string reported_words, error beneath)
      : words(std::move(reported_words)),
        cause(std::make_shared<const error>(std::move(beneath))) {}

  // This error's own words, without its causes.
  std::string_view text() const {
    const std::string_view own = describe(kind);
    return own.empty() ? std::string_view(words) : own;
  }
};

// "error: cause: cause of cause ...", each in its words.
std::string describe(const error& e);

// Which phase of the exchange failed.
enum class failure_phase : std::uint8_t {
  build,  // the client (TLS context, threads) could not be made
  request,  // before the final response head arrived
  redirect,  // too many redirects
  body,  // the body could not be read to its end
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
