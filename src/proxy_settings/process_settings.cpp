// The process-wide set-ups and the per-request proxy choice.
#include <sys/stat.h>

#include <cstdlib>

#include "proxy_settings/proxy_settings_internal.h"

namespace authorsift {
namespace {

std::optional<std::string> process_env(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

bool path_exists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
}

void locate_trust_store() {
  const trust_store_locations found =
      probe_trust_store(process_env("SSL_CERT_FILE"), process_env("SSL_CERT_DIR"), path_exists);
  // OpenSSL's default verify paths read these two variables.
  if (found.cert_file) ::setenv("SSL_CERT_FILE", found.cert_file->c_str(), 1);
  if (found.cert_dir) ::setenv("SSL_CERT_DIR", found.cert_dir->c_str(), 1);
}

// Built once and kept to the end of the process: later changes to the proxy
// variables have no effect.
const proxy_table& process_proxy_table() {
  static const proxy_table table = build_proxy_table(process_env);
  return table;
}

}  // namespace

void prepare_process_settings() {
  // The trust store first: the proxy table holds nothing OpenSSL reads, but
  // the environment is written only here, before any other thread exists.
  static const bool prepared = [] {
    locate_trust_store();
    (void)process_proxy_table();
    return true;
  }();
  (void)prepared;
}

std::optional<http::proxy_endpoint> proxy_for(const url::url_record& request_address) {
  prepare_process_settings();

  // Read afresh for every request, unlike the proxy variables.
  auto no_proxy = process_env("NO_PROXY");
  if (!no_proxy) no_proxy = process_env("no_proxy");
  if (no_proxy && no_proxy_list::parse(*no_proxy).bypasses(request_address.hostname())) {
    return std::nullopt;
  }

  const proxy_table& table = process_proxy_table();
  const std::string_view scheme = request_address.scheme();
  if (scheme == "https") return table.https;
  if (scheme == "http") return table.http;
  return std::nullopt;
}

}  // namespace authorsift
