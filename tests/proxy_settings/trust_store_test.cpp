// The trust-store probe over a fake file system.
#include <gtest/gtest.h>

#include <set>

#include "proxy_settings/proxy_settings_internal.h"

namespace authorsift {
namespace {

// The paths that exist, and every path the probe asked about, in order.
struct fake_files {
  fake_files(std::initializer_list<std::string> existing = {}) : paths(existing) {}
  std::set<std::string> paths;
  mutable std::vector<std::string> asked;
  bool operator()(const std::string& path) const {
    asked.push_back(path);
    return paths.contains(path);
  }
};

trust_store_locations probe(const fake_files& files,
                            std::optional<std::string> cert_file = std::nullopt,
                            std::optional<std::string> cert_dir = std::nullopt) {
  return probe_trust_store(cert_file, cert_dir, std::cref(files));
}

TEST(probe_trust_store, finds_the_usual_debian_layout) {
  const fake_files files{"/usr/lib/ssl",          "/usr/lib/ssl/certs",
                         "/usr/lib/ssl/cert.pem", "/etc/ssl",
                         "/etc/ssl/certs",        "/etc/ssl/certs/ca-certificates.crt"};
  const auto found = probe(files);
  EXPECT_EQ(found.cert_file, "/usr/lib/ssl/cert.pem");
  EXPECT_EQ(found.cert_dir, "/usr/lib/ssl/certs");
  // Both found in /usr/lib/ssl: the later directories are never looked at.
  for (const std::string& path : files.asked) EXPECT_FALSE(path.starts_with("/etc/")) << path;
}

TEST(probe_trust_store, bundle_names_in_their_order_within_a_directory) {
  const fake_files files{"/etc/pki/tls", "/etc/pki/tls/certs/ca-bundle.crt",
                         "/etc/pki/tls/tls-ca-bundle.pem", "/etc/pki/tls/cacert.pem"};
  EXPECT_EQ(probe(files).cert_file, "/etc/pki/tls/cacert.pem");
}

TEST(probe_trust_store, file_and_directory_may_come_from_different_directories) {
  // The file is found first; the walk goes on for the directory only.
  const fake_files files{"/usr/local/ssl", "/usr/local/ssl/ca-bundle.pem", "/etc/ssl",
                         "/etc/ssl/certs", "/etc/ssl/cert.pem"};
  const auto found = probe(files);
  EXPECT_EQ(found.cert_file, "/usr/local/ssl/ca-bundle.pem");
  EXPECT_EQ(found.cert_dir, "/etc/ssl/certs");
}

TEST(probe_trust_store, missing_directories_are_skipped_whatever_they_hold) {
  // A path below a directory that is not there is never asked about.
  const fake_files files{"/var/ssl/cert.pem", "/boot/system/data/ssl",
                         "/boot/system/data/ssl/CARootCertificates.pem"};
  const auto found = probe(files);
  EXPECT_EQ(found.cert_file, "/boot/system/data/ssl/CARootCertificates.pem");
  EXPECT_FALSE(found.cert_dir);
  for (const std::string& path : files.asked) EXPECT_NE(path, "/var/ssl/cert.pem");
}

TEST(probe_trust_store, walks_the_sixteen_directories_in_order) {
  const fake_files nothing;
  const auto found = probe(nothing);
  EXPECT_FALSE(found.cert_file);
  EXPECT_FALSE(found.cert_dir);
  ASSERT_EQ(nothing.asked.size(), trust_store_directories.size());
  for (std::size_t i = 0; i < trust_store_directories.size(); ++i) {
    EXPECT_EQ(nothing.asked[i], trust_store_directories[i]);
  }
}

TEST(probe_trust_store, variables_naming_existing_paths_are_kept) {
  const fake_files files{"/mine/ca.pem", "/mine/certs", "/usr/lib/ssl", "/usr/lib/ssl/cert.pem",
                         "/usr/lib/ssl/certs"};
  const auto both = probe(files, "/mine/ca.pem", "/mine/certs");
  EXPECT_FALSE(both.cert_file);
  EXPECT_FALSE(both.cert_dir);

  // Only the variable that names nothing is replaced.
  const auto file_kept = probe(files, "/mine/ca.pem", "/gone/certs");
  EXPECT_FALSE(file_kept.cert_file);
  EXPECT_EQ(file_kept.cert_dir, "/usr/lib/ssl/certs");

  const auto dir_kept = probe(files, "/gone/ca.pem", "/mine/certs");
  EXPECT_EQ(dir_kept.cert_file, "/usr/lib/ssl/cert.pem");
  EXPECT_FALSE(dir_kept.cert_dir);

  const auto empty_values = probe(files, "", "");
  EXPECT_EQ(empty_values.cert_file, "/usr/lib/ssl/cert.pem");
  EXPECT_EQ(empty_values.cert_dir, "/usr/lib/ssl/certs");
}

}  // namespace
}  // namespace authorsift
