#include "tls.h"

#include <openssl/err.h>
#include <openssl/x509v3.h>

#include <boost/asio/ip/address.hpp>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "connect.h"
#include "openssl_memory.h"

namespace http::detail {

namespace {

constexpr std::uint64_t client_options_set = SSL_OP_CRYPTOPRO_TLSEXT_BUG | SSL_OP_TLSEXT_PADDING |
                                             SSL_OP_SAFARI_ECDHE_ECDSA_BUG | SSL_OP_NO_COMPRESSION |
                                             SSL_OP_NO_SSLv3;
constexpr long client_modes = SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER |
                              SSL_MODE_AUTO_RETRY | SSL_MODE_RELEASE_BUFFERS;
constexpr const char* client_cipher_list =
    "DEFAULT:!aNULL:!eNULL:!MD5:!3DES:!DES:!RC4:!IDEA:!SEED:!aDSS:!SRP:!PSK";

bool openssl_initialised() {
  // Once per process; OpenSSL keeps its state to the end (no atexit hook).
  static const bool ok =
      OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;
  return ok;
}

// What OpenSSL's error queue held after a step of the load: whether a
// failure for lack of memory (its own, or the system's ENOMEM, fopen's),
// and the first error, the deepest cause. The queue is emptied.
struct queued_errors {
  bool out_of_memory = false;
  unsigned long first = 0;
};

queued_errors drain_error_queue() {
  queued_errors seen;
  for (unsigned long code; (code = ERR_get_error()) != 0;) {
    if (seen.first == 0) seen.first = code;
    if ((ERR_GET_LIB(code) == ERR_LIB_SYS && ERR_GET_REASON(code) == ENOMEM) ||
        ERR_GET_REASON(code) == ERR_R_MALLOC_FAILURE) {
      seen.out_of_memory = true;
    }
  }
  return seen;
}

// The variable that named a trust-store path and the path, or OpenSSL's
// built-in path when the variable is unset: "SSL_CERT_FILE=/etc/ca.pem".
std::string named_path(const char* variable, std::string_view shown) {
  if (std::getenv(variable) != nullptr) return std::string(variable) + "=" + std::string(shown);
  return "OpenSSL's default " + std::string(shown);
}

std::string errno_text(int number) { return std::strerror(number); }

// Why the bundle gave no certificate: what the file is, or OpenSSL's reason.
std::string why_bundle_not_loaded(const char* path, unsigned long first_error) {
  struct stat status {};
  if (::stat(path, &status) != 0) return errno_text(errno);
  if (S_ISDIR(status.st_mode)) return "a directory, not a file of certificates";
  if (status.st_size == 0) return "the file is empty";
  if (first_error == 0) return "no certificate found";
  if (ERR_GET_LIB(first_error) == ERR_LIB_SYS) return errno_text(ERR_GET_REASON(first_error));
  const char* reason = ERR_reason_error_string(first_error);
  std::string why = reason != nullptr ? reason : "unreadable";
  // OpenSSL takes a bundle whole or not at all.
  if (ERR_GET_LIB(first_error) == ERR_LIB_PEM || ERR_GET_LIB(first_error) == ERR_LIB_ASN1) {
    why += " (one bad certificate block and OpenSSL loads none of the file)";
  }
  return why;
}

// The hashed folders (a list separated by ':', as OpenSSL reads it), and
// the first that is not a folder with why; none when all are.
std::optional<std::string> why_folders_not_usable(const char* list) {
  std::string_view rest(list);
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string folder(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (folder.empty()) continue;
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) return folder + ": " + errno_text(errno);
    if (!S_ISDIR(status.st_mode)) return folder + ": not a directory";
  }
  return std::nullopt;
}

std::size_t certificates_in(X509_STORE* store) {
  std::size_t n = 0;
  STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(store);
  for (int i = 0; i < sk_X509_OBJECT_num(objects); ++i) {
    if (X509_OBJECT_get_type(sk_X509_OBJECT_value(objects, i)) == X509_LU_X509) ++n;
  }
  return n;
}

// A store that could not be read whole for lack of memory.
std::unexpected<error> out_of_memory_reading_trust_store() {
  return std::unexpected(
      error(error_code::tls_context, error(error_code::out_of_memory_reading_trust_store)));
}

// X509_STORE_set_default_paths, step by step as OpenSSL takes it (the
// default file, the default directory, the default store), so that a store
// left empty or partial for lack of memory is an error rather than a store
// that fails every verification for a false reason: OpenSSL's own version
// clears its error queue at the end. A store that is missing or holds
// nothing valid is still no error here; what the load met is returned in
// words for the verification that then finds no issuer.
std::expected<std::optional<std::string>, error> load_default_verify_paths(X509_STORE* store) {
  ERR_clear_error();
  const std::uint64_t failed_before = openssl_allocation_failures();
  X509_LOOKUP* lookup = X509_STORE_add_lookup(store, X509_LOOKUP_file());
  if (lookup != nullptr) X509_LOOKUP_load_file(lookup, nullptr, X509_FILETYPE_DEFAULT);
  const queued_errors file_errors = drain_error_queue();
  if (lookup == nullptr || file_errors.out_of_memory) return out_of_memory_reading_trust_store();
  lookup = X509_STORE_add_lookup(store, X509_LOOKUP_hash_dir());
  if (lookup != nullptr) X509_LOOKUP_add_dir(lookup, nullptr, X509_FILETYPE_DEFAULT);
  if (lookup == nullptr || drain_error_queue().out_of_memory) {
    return out_of_memory_reading_trust_store();
  }
  lookup = X509_STORE_add_lookup(store, X509_LOOKUP_store());
  if (lookup != nullptr) X509_LOOKUP_add_store(lookup, nullptr);
  if (lookup == nullptr || drain_error_queue().out_of_memory) {
    return out_of_memory_reading_trust_store();
  }
  if (openssl_allocation_failures() != failed_before) return out_of_memory_reading_trust_store();

  // The bundle is what a trust store nearly always is; the folder's
  // certificates are looked up by hash only when a verification asks, so
  // of it only whether it is a folder at all can be said now.
  if (certificates_in(store) != 0) return std::nullopt;
  const char* file = std::getenv(X509_get_default_cert_file_env());
  if (file == nullptr) file = X509_get_default_cert_file();
  std::string why = named_path(X509_get_default_cert_file_env(), file) + ": " +
                    why_bundle_not_loaded(file, file_errors.first);
  const char* folders = std::getenv(X509_get_default_cert_dir_env());
  if (folders == nullptr) folders = X509_get_default_cert_dir();
  if (auto unusable = why_folders_not_usable(folders)) {
    why += "; ";
    why += named_path(X509_get_default_cert_dir_env(), *unusable);
  }
  return why;
}

// Thrown out of the process store's initialiser so that a failed load is
// not kept: the next context tries again.
struct store_failure {
  error why;
};

// The trust store is configuration read from the environment once per
// process, like the proxy table: the first context loads it, after the
// caller has settled SSL_CERT_FILE and SSL_CERT_DIR (the program's
// trust-store probe runs before its first fetch), and every later context
// shares it by reference count. Decoding a system bundle of some 140 roots
// costs about 20 ms, more than all the rest of a page; read per context, it
// was most of a scan's CPU. Nothing of an exchange lives in the store: each
// context is still new, with no session cache entry or ticket carried over,
// every connection makes a full handshake, and peer and host name checks
// run per connection against it. (Certificates that the hashed directory
// yields are cached in the store as they are first looked up, as OpenSSL
// does for any context; they are the directory's own.)
const loaded_trust_store& process_trust_store() {
  static const loaded_trust_store store = [] {
    auto loaded = load_default_trust_store();
    if (!loaded) throw store_failure{std::move(loaded.error())};
    return std::move(*loaded);
  }();
  return store;
}

}  // namespace

std::string openssl_error_text(std::string_view fallback) {
  unsigned long code = 0;
  unsigned long newest = 0;
  while ((code = ERR_get_error()) != 0) newest = code;
  if (newest == 0) return std::string(fallback);
  char text[256];
  ERR_error_string_n(newest, text, sizeof text);
  return text;
}

std::expected<loaded_trust_store, error> load_default_trust_store() {
  if (!openssl_initialised()) {
    return std::unexpected(
        error(error_code::tls_context, error(openssl_error_text("OpenSSL failed to initialise"))));
  }
  loaded_trust_store loaded{trust_store_handle(X509_STORE_new()), std::nullopt};
  if (!loaded.store) return out_of_memory_reading_trust_store();
  auto met = load_default_verify_paths(loaded.store.get());
  if (!met) return std::unexpected(std::move(met.error()));
  loaded.not_loaded = std::move(*met);
  return loaded;
}

const std::optional<std::string>& process_trust_store_not_loaded() {
  static const std::optional<std::string> unknown;
  try {
    return process_trust_store().not_loaded;
  } catch (const store_failure&) {
    return unknown;
  }
}

std::expected<tls_context_handle, error> make_tls_context() {
  if (!openssl_initialised()) {
    return std::unexpected(
        error(error_code::tls_context, error(openssl_error_text("OpenSSL failed to initialise"))));
  }
  tls_context_handle ctx(SSL_CTX_new(TLS_method()));
  if (!ctx)
    return std::unexpected(
        error(error_code::tls_context, error(openssl_error_text("SSL_CTX_new failed"))));
  // OpenSSL 3 starts a context with options of its own (no compression,
  // TLS 1.3 middlebox compatibility); this client sets its list and no other.
  SSL_CTX_clear_options(ctx.get(), SSL_CTX_get_options(ctx.get()));
  SSL_CTX_set_options(ctx.get(), client_options_set);
  SSL_CTX_clear_mode(ctx.get(), SSL_CTX_get_mode(ctx.get()));
  SSL_CTX_set_mode(ctx.get(), client_modes);
  if (SSL_CTX_set_cipher_list(ctx.get(), client_cipher_list) != 1 ||
      SSL_CTX_set_min_proto_version(ctx.get(), TLS1_VERSION) != 1 ||
      SSL_CTX_set_max_proto_version(ctx.get(), 0) != 1) {
    return std::unexpected(
        error(error_code::tls_context, error(openssl_error_text("bad TLS settings"))));
  }
  // The default verify paths, read once per process (process_trust_store).
  // A missing store is not an error here: verification then fails per
  // connection.
  X509_STORE* store = nullptr;
  try {
    store = process_trust_store().store.get();
  } catch (const store_failure& failed) {
    return std::unexpected(failed.why);
  }
  SSL_CTX_set1_cert_store(ctx.get(), store);
  SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER, nullptr);
  return ctx;
}

std::expected<void, error> prepare_tls_connection(SSL* ssl, std::string_view host) {
  const std::string name(unbracketed(host));
  boost::system::error_code ec;
  asio::ip::make_address(name, ec);
  const bool is_ip = !ec;
  SSL_set_hostflags(ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
  if (is_ip) {
    if (X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), name.c_str()) != 1) {
      return std::unexpected(
          error(error_code::tls_setup, error(openssl_error_text("bad IP address"))));
    }
    return {};
  }
  if (SSL_set_tlsext_host_name(ssl, name.c_str()) != 1 || SSL_set1_host(ssl, name.c_str()) != 1) {
    return std::unexpected(
        error(error_code::tls_setup, error(openssl_error_text("bad host name"))));
  }
  return {};
}

}  // namespace http::detail
