// A misbehaving HTTP peer on loopback, in the test process: one thread
// accepts connections one at a time and hands each to the scenario's
// handler, which writes whatever bytes, at whatever pace, the scenario
// needs. Plain TCP only: a TLS client meeting it sees a peer that breaks
// off the handshake.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "process_counts.h"

#include "page_fetch/page_fetch_internal.h"

namespace hostile {

class server;

// One accepted connection, as a handler sees it.
class peer {
 public:
  // Reads up to and including the empty line that ends a request head;
  // none when the client closes first or the server is stopping.
  std::optional<std::string> read_head();
  // Reads whatever arrives within `wait` (a TLS ClientHello, say).
  std::string read_some(std::chrono::milliseconds wait);
  // Writes all of `bytes`; false once the client has gone.
  bool write(std::string_view bytes);
  // Sleeps, or returns false at once when the server is stopping.
  bool pause(std::chrono::milliseconds how_long);
  // Closes the connection now, with a reset when `abort` (SO_LINGER 0).
  void close(bool abort = false);

 private:
  friend class server;
  int fd_ = -1;
  server* server_ = nullptr;
  std::string buffered_;
};

class server {
 public:
  using handler = std::function<void(peer&)>;

  explicit server(handler h);  // listens on 127.0.0.1, an ephemeral port
  ~server();
  server(const server&) = delete;
  server& operator=(const server&) = delete;

  std::uint16_t port() const { return port_; }
  std::size_t connections() const { return accepted_; }
  // Waits until every accepted connection has been handled and closed.
  bool wait_idle(std::chrono::milliseconds limit);
  bool stopping() const { return stopping_; }
  bool pause(std::chrono::milliseconds how_long);

 private:
  void run();

  handler handler_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<std::size_t> accepted_{0};
  std::mutex mutex_;
  std::condition_variable changed_;
  bool busy_ = false;
  std::thread thread_;
};

// What the process holds right now, from /proc/self (descriptors and
// threads: tests/support/process_counts.h).
using test_support::open_descriptors;
using test_support::threads;
std::size_t resident_kib();

// A head trickle, garbage, a 10 MB head... : the scenarios the tests and the
// soak share, each a handler and what the fetch must end with.
enum class outcome { page_text, request_error, body_error, decode_error };

struct scenario {
  const char* name;
  bool tls;  // the client speaks https to the plain server
  std::function<void(peer&)> serve;
  outcome expected;
  // The cause's text (the outermost message) must contain this.
  std::string_view cause;
  // For page_text: the text the fetch must return.
  std::string_view text;
};

// Every scenario; `deadline` is the fetch's deadline, which the slow ones
// outlast on purpose.
std::vector<scenario> scenarios(std::chrono::milliseconds deadline);

// Fetch settings for these servers: `timeout` for each deadline, and every
// host name resolved to 127.0.0.1, on the resolver's own thread as the
// site's name is.
authorsift::fetch_test_settings loopback_fetch_settings(std::chrono::milliseconds timeout);

}  // namespace hostile
