#include "shared_pki.h"

#include <cstdlib>
#include <memory>

namespace test_support {

shared_certificates& certificates() {
  static const std::unique_ptr<shared_certificates> made = [] {
    auto c = std::make_unique<shared_certificates>();
    const std::vector<std::string> local = {"DNS:localhost", "IP:127.0.0.1", "IP:::1"};
    c->localhost = c->pki.leaf("localhost", local);
    c->other_host = c->pki.leaf("other", {"DNS:other.example"});
    c->expired = c->pki.leaf("expired", local, std::chrono::hours(-48), std::chrono::hours(-1));
    c->untrusted =
        c->pki.leaf("untrusted", local, std::chrono::hours(-1), std::chrono::hours(24), true);
    ::setenv("SSL_CERT_FILE", c->pki.trusted_ca_file().c_str(), 1);
    ::unsetenv("SSL_CERT_DIR");
    return c;
  }();
  return *made;
}

}  // namespace test_support
