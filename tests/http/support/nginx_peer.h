// A real nginx on loopback with TLS, started and stopped by a test or a
// benchmark. Its configuration, page, pid file and logs live in a temporary
// folder of its own. The server is stopped when the peer is destroyed, and
// by the kernel when the thread that made the peer ends any other way.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "test_pki.h"

namespace test_support {

inline constexpr const char* nginx_binary = "/usr/sbin/nginx";

class nginx_peer {
 public:
  // Serves `page` at /page.html (with Content-Length), at /chunked/page.html
  // (server-side includes on, so the length is unknown and the body goes
  // chunked), and answers /redirect with a 302 to /chunked/page.html.
  nginx_peer(const key_pair_files& identity, const std::string& page);
  ~nginx_peer();
  nginx_peer(const nginx_peer&) = delete;
  nginx_peer& operator=(const nginx_peer&) = delete;

  bool running() const { return pid_ > 0; }
  const std::string& failure() const { return failure_; }
  std::uint16_t port() const { return port_; }

 private:
  std::string folder_;
  std::string failure_;
  std::uint16_t port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace test_support
