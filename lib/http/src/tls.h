// The TLS client configuration: one context per client, one SSL object per
// connection, both set up exactly so and no other way; and the trust store
// that every context shares (http/tls_setup.h).
#pragma once

#include <openssl/ssl.h>

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "http/http.h"
#include "http/tls_setup.h"

namespace http::detail {

// Server name indication and peer name verification for one connection to
// `host` (a name, or an IP literal with or without IPv6 brackets).
std::expected<void, error> prepare_tls_connection(SSL* ssl, std::string_view host);

// What the process's trust store met when it was loaded, if its bundle gave
// no certificate (loaded_trust_store::not_loaded). Only after the first
// make_tls_context.
const std::optional<std::string>& process_trust_store_not_loaded();

// The newest OpenSSL error on this thread's queue as text, or `fallback`.
std::string openssl_error_text(std::string_view fallback);

}  // namespace http::detail
