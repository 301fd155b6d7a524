// A scripted HTTP peer on loopback, in the test process: it accepts one
// connection at a time on a thread of its own and hands each to the test's
// handler, with or without TLS. Every request head it reads is recorded.
// The same server plays the well-behaved sites and proxies of tests/http
// and tests/page_fetch and the misbehaving ones of tests/hostile (which
// write whatever bytes, at whatever pace, a scenario needs). Without TLS a
// TLS client meeting it sees a peer that breaks off the handshake.
#pragma once

#include <openssl/ssl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "test_pki.h"

namespace test_support {

class test_server;

// One accepted connection, as the handler sees it.
class peer {
 public:
  // Reads up to and including the empty line that ends a head (a request
  // head, or a CONNECT). None at the end of the stream.
  std::optional<std::string> read_head();
  // Everything until the client closes, or `limit` bytes.
  std::string read_some(std::size_t limit = 65536);
  // What one read gives: the bytes that have arrived (a TLS ClientHello,
  // say), waiting for the first; empty at the end of the stream.
  std::string read_available();
  bool write(std::string_view bytes);
  // Waits, or returns false at once when the server is stopping.
  bool pause(std::chrono::milliseconds how_long);
  // Ends TLS with close_notify (plain TCP: no-op); the socket closes when
  // the handler returns.
  void close_notify();
  // Makes the close when the handler returns a TCP reset (SO_LINGER 0):
  // the client's next read or write fails rather than finding the end.
  void reset();
  // Fixes the socket's receive buffer at about `bytes` (no growth as the
  // peer reads): once the peer stops reading, little of what the client
  // writes more can be taken in.
  void fix_receive_buffer(int bytes);
  // Carries bytes both ways between this peer and a plain TCP port on
  // loopback until either side closes (a CONNECT proxy's tunnel).
  void relay_to(std::uint16_t port);
  // The connection's position among those the server accepted, from 0.
  std::size_t index() const { return index_; }

 private:
  friend class test_server;
  int fd_ = -1;
  SSL* ssl_ = nullptr;
  std::size_t index_ = 0;
  std::string buffered_;
  test_server* server_ = nullptr;
};

// A response with Content-Length.
std::string http_response(int status, const std::string& body,
                          const std::vector<std::string>& fields = {});

// What a client's TLS ClientHello offered (RFC 8446 section 4.1.2).
struct client_hello_seen {
  std::optional<std::string> server_name;
  bool alpn = false;
  std::size_t legacy_session_id_size = 0;
  std::vector<unsigned> supported_versions;
};

class test_server {
 public:
  using handler = std::function<void(peer&)>;

  // Listens on 127.0.0.1 (or ::1 when `ipv6`) on an ephemeral port.
  test_server(handler h, std::optional<key_pair_files> tls = std::nullopt, bool ipv6 = false);
  ~test_server();
  test_server(const test_server&) = delete;
  test_server& operator=(const test_server&) = delete;

  std::uint16_t port() const { return port_; }
  std::vector<std::string> requests() const;
  std::vector<client_hello_seen> client_hellos() const;
  void record_hello(client_hello_seen hello);
  std::size_t connections() const { return accepted_; }
  // Waits until every connection the client opened has been accepted,
  // handled and closed (one may still wait in the backlog).
  bool wait_idle(std::chrono::milliseconds limit);
  // Serves the connections accepted from now on with another certificate.
  void use_identity(const key_pair_files& identity);
  // For each TLS connection whose handshake completed, in order: whether it
  // resumed an earlier session (the server keeps a session cache and issues
  // tickets, OpenSSL's defaults).
  std::vector<bool> resumed_handshakes() const;
  void record(std::string head);
  bool stopping() const { return stopping_; }
  bool pause(std::chrono::milliseconds how_long);

 private:
  void run();

  handler handler_;
  SSL_CTX* tls_ = nullptr;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<std::size_t> accepted_{0};
  std::atomic<int> current_fd_{-1};
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool busy_ = false;  // a connection is being accepted or handled
  std::vector<std::string> requests_;
  std::vector<client_hello_seen> hellos_;
  std::vector<bool> resumed_;
  std::thread thread_;
};

// A port on 127.0.0.1 that nobody listens on now: bound and closed again.
std::uint16_t free_loopback_port();

// A handler that answers every request on every connection with `response`,
// until the client closes.
test_server::handler answer_every_request(std::string response);

}  // namespace test_support
