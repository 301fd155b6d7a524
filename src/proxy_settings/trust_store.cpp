// Locating the system's trust store where OpenSSL's built-in paths miss it.
#include <sys/stat.h>

#include <cstdlib>

#include "proxy_settings/proxy_settings_internal.h"

namespace authorsift {
namespace {

bool path_exists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
}

}  // namespace

trust_store_locations probe_trust_store(
    const std::optional<std::string>& cert_file_variable,
    const std::optional<std::string>& cert_dir_variable,
    const std::function<bool(const std::string& path)>& exists) {
  // A variable that already names something is the user's choice and stays.
  bool have_file = cert_file_variable && exists(*cert_file_variable);
  bool have_dir = cert_dir_variable && exists(*cert_dir_variable);

  trust_store_locations found;
  for (const std::string_view directory : trust_store_directories) {
    if (have_file && have_dir) break;
    const std::string base(directory);
    if (!exists(base)) continue;
    if (!have_file) {
      for (const std::string_view name : trust_store_bundle_names) {
        std::string candidate = base + "/" + std::string(name);
        if (exists(candidate)) {
          found.cert_file = std::move(candidate);
          have_file = true;
          break;
        }
      }
    }
    if (!have_dir) {
      std::string candidate = base + "/certs";
      if (exists(candidate)) {
        found.cert_dir = std::move(candidate);
        have_dir = true;
      }
    }
  }
  return found;
}

void locate_trust_store() {
  const trust_store_locations found =
      probe_trust_store(process_env("SSL_CERT_FILE"), process_env("SSL_CERT_DIR"), path_exists);
  // OpenSSL's default verify paths read these two variables.
  if (found.cert_file) ::setenv("SSL_CERT_FILE", found.cert_file->c_str(), 1);
  if (found.cert_dir) ::setenv("SSL_CERT_DIR", found.cert_dir->c_str(), 1);
}

}  // namespace authorsift
