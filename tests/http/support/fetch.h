// Test helpers around http::get.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "http/http_internal.h"
#include "shared_pki.h"
#include "url/url.h"

namespace test_support {

inline std::expected<http::response, http::failure> fetch(
    const std::string& address, const http::client_options& options = {},
    const http::stand_in_resolver& resolver = {}) {
  certificates();  // SSL_CERT_FILE names the test CA before any context exists
  auto parsed = url::parse(address);
  if (!parsed) {
    ADD_FAILURE() << "test address does not parse: " << address;
    return std::unexpected(
        http::failure{http::failure_phase::build, http::error("bad test address")});
  }
  return http::get(*parsed, options, resolver);
}

inline std::string text_of(const std::expected<http::response, http::failure>& r) {
  if (r) return "status " + std::to_string(r->status) + ": " + r->body;
  return http::describe(r.error().cause);
}

// Bytes that a peer which reads nothing cannot take in: more than the
// socket buffers of both ends of a loopback connection hold, so that a
// write of them stalls, or fails when the peer resets the connection.
inline constexpr std::size_t more_than_socket_buffers_hold = 16 << 20;

inline std::string local(std::uint16_t port, const std::string& path = "/") {
  return "https://localhost:" + std::to_string(port) + path;
}

}  // namespace test_support
