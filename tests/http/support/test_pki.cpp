#include "test_pki.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace test_support {

namespace {

struct key_free {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct cert_free {
  void operator()(X509* c) const { X509_free(c); }
};
using key_ptr = std::unique_ptr<EVP_PKEY, key_free>;
using cert_ptr = std::unique_ptr<X509, cert_free>;

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test PKI: ") + what);
}

key_ptr new_key() {
  key_ptr key(EVP_EC_gen("P-256"));
  check(key != nullptr, "EC key");
  return key;
}

void add_extension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  check(ext != nullptr, "extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

cert_ptr new_cert(const std::string& common_name, EVP_PKEY* subject_key, X509* issuer,
                  std::chrono::seconds not_before, std::chrono::seconds not_after, long serial) {
  cert_ptr cert(X509_new());
  check(cert != nullptr, "X509_new");
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), static_cast<long>(not_before.count()));
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), static_cast<long>(not_after.count()));
  X509_set_pubkey(cert.get(), subject_key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(common_name.c_str()), -1, -1,
                             0);
  X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
  return cert;
}

void write_pem(const std::string& path, X509* cert, EVP_PKEY* key) {
  if (cert) {
    FILE* f = std::fopen(path.c_str(), "w");
    check(f != nullptr, "open cert file");
    PEM_write_X509(f, cert);
    std::fclose(f);
  }
  if (key) {
    FILE* f = std::fopen(path.c_str(), "w");
    check(f != nullptr, "open key file");
    PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
  }
}

key_ptr read_key(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "r");
  check(f != nullptr, "read key");
  key_ptr key(PEM_read_PrivateKey(f, nullptr, nullptr, nullptr));
  std::fclose(f);
  check(key != nullptr, "parse key");
  return key;
}

cert_ptr read_cert(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "r");
  check(f != nullptr, "read cert");
  cert_ptr cert(PEM_read_X509(f, nullptr, nullptr, nullptr));
  std::fclose(f);
  check(cert != nullptr, "parse cert");
  return cert;
}

key_pair_files make_ca(const std::string& folder, const std::string& label, long serial) {
  key_ptr key = new_key();
  cert_ptr cert = new_cert(label, key.get(), nullptr, std::chrono::hours(-1),
                           std::chrono::hours(24 * 30), serial);
  add_extension(cert.get(), cert.get(), NID_basic_constraints, "critical,CA:TRUE");
  add_extension(cert.get(), cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  add_extension(cert.get(), cert.get(), NID_subject_key_identifier, "hash");
  check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "sign CA");
  key_pair_files files{folder + "/" + label + ".pem", folder + "/" + label + ".key"};
  write_pem(files.cert_file, cert.get(), nullptr);
  write_pem(files.key_file, nullptr, key.get());
  return files;
}

}  // namespace

test_pki::test_pki() {
  std::string pattern = (std::filesystem::temp_directory_path() / "authorsift-pki-XXXXXX").string();
  check(::mkdtemp(pattern.data()) != nullptr, "mkdtemp");
  folder_ = pattern;
  ca_ = make_ca(folder_, "test-ca", 1);
  rogue_ca_ = make_ca(folder_, "rogue-ca", 2);
}

test_pki::~test_pki() {
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

key_pair_files test_pki::leaf(const std::string& label, const std::vector<std::string>& names,
                              std::chrono::seconds not_before, std::chrono::seconds not_after,
                              bool untrusted_issuer) {
  const key_pair_files& issuer_files = untrusted_issuer ? rogue_ca_ : ca_;
  cert_ptr issuer = read_cert(issuer_files.cert_file);
  key_ptr issuer_key = read_key(issuer_files.key_file);
  key_ptr key = new_key();
  static long serial = 100;
  cert_ptr cert = new_cert(label, key.get(), issuer.get(), not_before, not_after, ++serial);
  std::string san;
  for (const std::string& n : names) san += (san.empty() ? "" : ",") + n;
  add_extension(cert.get(), issuer.get(), NID_basic_constraints, "critical,CA:FALSE");
  add_extension(cert.get(), issuer.get(), NID_key_usage, "critical,digitalSignature");
  add_extension(cert.get(), issuer.get(), NID_ext_key_usage, "serverAuth");
  if (!san.empty()) add_extension(cert.get(), issuer.get(), NID_subject_alt_name, san);
  check(X509_sign(cert.get(), issuer_key.get(), EVP_sha256()) > 0, "sign leaf");
  key_pair_files files{folder_ + "/" + label + ".pem", folder_ + "/" + label + ".key"};
  write_pem(files.cert_file, cert.get(), nullptr);
  write_pem(files.key_file, nullptr, key.get());
  return files;
}

}  // namespace test_support
