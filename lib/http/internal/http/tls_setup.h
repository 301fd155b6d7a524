// The client's TLS set-up on its own, for benchmarks that take a fetch
// apart (link authorsift_http_internal): the trust store the default verify
// paths name, and the context every client makes on the process's store.
#pragma once

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <expected>
#include <memory>
#include <optional>
#include <string>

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
// A path that names nothing adds nothing; it is not an error, but when the
// bundle gave no certificate, `not_loaded` says which variable or built-in
// path named what and why it gave none ("SSL_CERT_FILE=/x.pem: the file is
// empty"), and of the folder too when it is none.
struct loaded_trust_store {
  trust_store_handle store;
  std::optional<std::string> not_loaded;
};
std::expected<loaded_trust_store, error> load_default_trust_store();

// Initialises OpenSSL (once per process) and builds a client context that
// verifies against the process's trust store: the one load_default_trust_store
// gives at the first call in the process, shared by every context after.
std::expected<tls_context_handle, error> make_tls_context();

}  // namespace http::detail
