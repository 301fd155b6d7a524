// lib/http's parts on their own, for its tests, fuzzers and benchmarks: get()
// with a stand-in resolver, the response reader over any byte source, the
// CONNECT request and the judgement of a proxy's reply (the client's TLS
// set-up is in http/tls_setup.h). Not for users of the library (link
// authorsift_http_internal to reach it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "http/http.h"

namespace http {

// Numeric IP addresses for a host, in the resolver's order, or the
// resolver's error text.
using resolve_result = std::expected<std::vector<std::string>, std::string>;
// Stands in for getaddrinfo, e.g. to pin a name to a test address; called
// off the driving thread as getaddrinfo is.
using stand_in_resolver =
    std::function<resolve_result(const std::string& host, std::uint16_t port)>;
// get() with names resolved by `resolver` (by getaddrinfo when it is empty).
std::expected<response, failure> get(const url::url_record& address, const client_options& options,
                                     const stand_in_resolver& resolver);

// The response reader on its own, over any source of bytes: one response
// read as get() reads each from its connection (interim 1xx responses
// skipped, the limits on head fields and bytes, the body framed as RFC 9112
// section 6.3 says), without a network or deadlines.
enum class source_end : std::uint8_t {
  none,                   // the read gave bytes
  closed,                 // a clean end: TCP FIN, or TLS close_notify
  closed_without_notify,  // the TLS stream ended without close_notify
  failed,                 // a read error
};
struct source_read {
  std::size_t bytes = 0;  // written at the front of the buffer
  source_end end = source_end::none;
};
// Fills the front of `into` with at least one byte, or says why it cannot.
using byte_source = std::function<source_read(std::span<char> into)>;
// A failure is failure_phase::request up to the end of the final head and
// failure_phase::body after it; memory running out too ("out of memory").
std::expected<response, failure> read_response(const byte_source& source);

// The exact bytes of a CONNECT request for host:port (RFC 9110 section
// 9.3.6), with Proxy-Authorization only when credentials are given.
std::string connect_request(std::string_view host, std::uint16_t port,
                            const std::optional<std::string>& basic_credentials);

// Judges a proxy's reply to CONNECT each time a read returns: `received` is
// everything read so far into the reply buffer (at most
// tunnel_reply_buffer_size bytes); `at_eof` says the read found the end of
// the stream instead of data. A failed tunnel is the error it ends with:
// proxy_headers_too_long, proxy_authentication_required,
// unsuccessful_tunnel or unexpected_eof_while_tunneling.
enum class tunnel_progress : std::uint8_t {
  open,       // "HTTP/1.x 200" and the head is complete
  need_more,  // fewer than 12 bytes, or "HTTP/1.x 200" and no end of head yet
};
inline constexpr std::size_t tunnel_reply_buffer_size = 8192;
std::expected<tunnel_progress, error_code> judge_tunnel_reply(std::string_view received,
                                                              bool at_eof);

}  // namespace http
