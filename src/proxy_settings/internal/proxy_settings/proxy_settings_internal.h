// The parts of the process settings as pure functions of their inputs: what
// prepare_process_settings and proxy_for are made of, for their tests and
// fuzzers (link authorsift_proxy_settings_internal to reach it). Three
// sections: the proxy variables and the proxy table (proxy_table.cpp), the
// no-proxy list (no_proxy.cpp), the trust-store probe (trust_store.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/http.h"
#include "proxy_settings/proxy_settings.h"

namespace authorsift {

// What the proxy variables and the no-proxy list count as blank around or
// instead of a value: the C locale's white space, vertical tab included (an
// environment convention, not the Infra Standard's ASCII whitespace).
inline constexpr std::string_view blank_characters = " \t\n\v\f\r";

// Looks up an environment variable: its bytes, or none when it is not set.
using env_lookup = std::function<std::optional<std::string>(std::string_view name)>;

// The process's own environment, as an env_lookup (process_settings.cpp).
std::optional<std::string> process_env(std::string_view name);

// ---- The proxy variables and the proxy table (proxy_table.cpp) ----

// One proxy variable's value read as a proxy address, or none when the
// variable does not count: not UTF-8, empty or white space alone, not
// parsable (also after putting "http://" before it), or a scheme other than
// http and https.
std::optional<http::proxy_endpoint> parse_proxy_variable(std::string_view value);

struct proxy_table {
  std::optional<http::proxy_endpoint> http;
  std::optional<http::proxy_endpoint> https;
};

// HTTP_PROXY, else http_proxy (neither when REQUEST_METHOD is set, as in a
// CGI environment where HTTP_PROXY can come from a request's Proxy header);
// HTTPS_PROXY, else https_proxy; then ALL_PROXY, else all_proxy, for both.
proxy_table build_proxy_table(const env_lookup& env);

// ---- The no-proxy list (no_proxy.cpp) ----

// A no-proxy list: comma-separated items, each an IP address, an IP network
// in CIDR notation, or a domain.
class no_proxy_list {
 public:
  static no_proxy_list parse(std::string_view text);

  // Whether a request to `host` (a URL's hostname; an IPv6 literal may keep
  // its brackets) goes directly.
  bool bypasses(std::string_view host) const;

 private:
  struct network {
    bool v6 = false;
    std::array<std::uint8_t, 16> bytes{};  // v4 uses the first four
    unsigned prefix = 0;                   // bits that must match
  };
  std::vector<network> networks_;
  std::vector<std::string> domains_;
  bool everything_ = false;  // the item "*"
};

// ---- The trust-store probe (trust_store.cpp) ----

// Where the trust store lies, as far as the probe found one.
struct trust_store_locations {
  std::optional<std::string> cert_file;
  std::optional<std::string> cert_dir;
};

// The directories searched, in order, and the bundle names tried within each.
inline constexpr std::array<std::string_view, 16> trust_store_directories = {
    "/var/ssl",
    "/usr/share/ssl",
    "/usr/local/ssl",
    "/usr/local/openssl",
    "/usr/local/etc/openssl",
    "/usr/local/share",
    "/usr/lib/ssl",
    "/usr/ssl",
    "/etc/openssl",
    "/etc/pki/ca-trust/extracted/pem",
    "/etc/pki/tls",
    "/etc/ssl",
    "/etc/certs",
    "/opt/etc/ssl",
    // The Android terminal environment's prefix.
    "/data/data/com.termux/files/usr/etc/tls",
    "/boot/system/data/ssl",
};
inline constexpr std::array<std::string_view, 10> trust_store_bundle_names = {
    "cert.pem",
    "certs.pem",
    "ca-bundle.pem",
    "cacert.pem",
    "ca-certificates.crt",
    "certs/ca-certificates.crt",
    "certs/ca-root-nss.crt",
    "certs/ca-bundle.crt",
    "CARootCertificates.pem",
    "tls-ca-bundle.pem",
};

// The values SSL_CERT_FILE and SSL_CERT_DIR should be given: a variable that
// is set and names an existing path is kept (not returned); otherwise the
// candidate directories are walked. What is returned is what the probe
// found and must be written; what it did not find stays none.
trust_store_locations probe_trust_store(const std::optional<std::string>& cert_file_variable,
                                        const std::optional<std::string>& cert_dir_variable,
                                        const std::function<bool(const std::string& path)>& exists);

// The probe over the process's environment and file system: writes
// SSL_CERT_FILE and SSL_CERT_DIR for what it found. Part of
// prepare_process_settings, on the main thread before any other exists.
void locate_trust_store();

}  // namespace authorsift
