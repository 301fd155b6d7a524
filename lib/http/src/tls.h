// The TLS client configuration: one context per client, one SSL object per
// connection, both set up exactly so and no other way; and the trust store
// that every context shares.
#pragma once

#include <openssl/ssl.h>

#include <expected>
#include <memory>
#include <string_view>

#include "http/http.h"

namespace http::detail {

struct ssl_ctx_free {
  void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
};
using tls_context_handle = std::unique_ptr<SSL_CTX, ssl_ctx_free>;

struct x509_store_free {
  void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};
using trust_store_handle = std::unique_ptr<X509_STORE, x509_store_free>;

// A store of the certificates OpenSSL's default verify paths name: the
// bundle SSL_CERT_FILE names and the hashed directory SSL_CERT_DIR names
// (each, when unset, OpenSSL's built-in location), as they are at the call.
// A path that names nothing adds nothing; it is not an error.
std::expected<trust_store_handle, error> load_default_trust_store();

// Initialises OpenSSL (once per process) and builds a client context that
// verifies against the process's trust store: the one load_default_trust_store
// gives at the first call in the process, shared by every context after.
std::expected<tls_context_handle, error> make_tls_context();

// Server name indication and peer name verification for one connection to
// `host` (a name, or an IP literal with or without IPv6 brackets).
std::expected<void, error> prepare_tls_connection(SSL* ssl, std::string_view host);

// The newest OpenSSL error on this thread's queue as text, or `fallback`.
std::string openssl_error_text(std::string_view fallback);

}  // namespace http::detail
