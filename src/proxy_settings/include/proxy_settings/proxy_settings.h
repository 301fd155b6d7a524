// Proxy and trust-store settings taken from the process environment.
//
// Two process-wide set-ups, made once on the main thread before any other
// thread exists: the trust-store probe (which may write SSL_CERT_FILE and
// SSL_CERT_DIR, so that OpenSSL's default verify paths find a store on
// systems that keep it somewhere unusual) and the proxy table. The no-proxy
// list is read afresh for every request.
#pragma once

#include <optional>

#include "http/http.h"
#include "url/url.h"

namespace authorsift {

// Probes the trust store, then builds the proxy table. Call on the main
// thread before any other thread exists (it may write the environment).
// Only the first call does anything.
void prepare_process_settings();

// The proxy a request to `request_address` goes through, or none for a
// direct connection. Reads NO_PROXY (else no_proxy) at every call; the
// proxy table is the one built at the first prepare_process_settings().
std::optional<http::proxy_endpoint> proxy_for(const url::url_record& request_address);

}  // namespace authorsift
