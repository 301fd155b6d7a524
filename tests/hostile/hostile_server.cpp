#include "hostile_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace hostile {

using namespace std::chrono_literals;

std::size_t resident_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stoul(line.substr(6));
  }
  return 0;
}

std::optional<std::string> peer::read_head() {
  for (;;) {
    if (const auto end = buffered_.find("\r\n\r\n"); end != std::string::npos) {
      std::string head = buffered_.substr(0, end + 4);
      buffered_.erase(0, end + 4);
      return head;
    }
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, 50);
    if (server_->stopping()) return std::nullopt;
    if (ready <= 0) continue;
    char buf[4096];
    const ssize_t r = ::recv(fd_, buf, sizeof buf, 0);
    if (r <= 0) return std::nullopt;
    buffered_.append(buf, static_cast<std::size_t>(r));
  }
}

std::string peer::read_some(std::chrono::milliseconds wait) {
  std::string got;
  const auto until = std::chrono::steady_clock::now() + wait;
  while (std::chrono::steady_clock::now() < until && !server_->stopping()) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    char buf[4096];
    const ssize_t r = ::recv(fd_, buf, sizeof buf, 0);
    if (r <= 0) break;
    got.append(buf, static_cast<std::size_t>(r));
    break;
  }
  return got;
}

bool peer::write(std::string_view bytes) {
  while (!bytes.empty()) {
    if (server_->stopping() || fd_ < 0) return false;
    pollfd p{fd_, POLLOUT, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    if ((p.revents & (POLLERR | POLLHUP)) != 0) return false;
    const ssize_t w = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (w < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (w <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(w));
  }
  return true;
}

bool peer::pause(std::chrono::milliseconds how_long) { return server_->pause(how_long); }

void peer::close(bool abort) {
  if (fd_ < 0) return;
  if (abort) {
    const linger l{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  }
  ::close(fd_);
  fd_ = -1;
}

server::server(handler h) : handler_(std::move(h)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listener_, 16) != 0) {
    throw std::runtime_error(std::string("hostile server cannot listen: ") + std::strerror(errno));
  }
  socklen_t len = sizeof addr;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { run(); });
}

server::~server() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
  ::close(listener_);
}

bool server::pause(std::chrono::milliseconds how_long) {
  std::unique_lock lock(mutex_);
  return !changed_.wait_for(lock, how_long, [this] { return stopping_.load(); });
}

bool server::wait_idle(std::chrono::milliseconds limit) {
  // A connection the client opened may still wait in the backlog.
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait_until(lock, until, [this] { return !busy_; });
      if (busy_) return false;
    }
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, 0) == 0) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(5ms);
  }
}

void server::run() {
  while (!stopping_) {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    {
      std::lock_guard lock(mutex_);
      busy_ = true;
    }
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) {
      ++accepted_;
      peer conn;
      conn.fd_ = fd;
      conn.server_ = this;
      handler_(conn);
      conn.close();
    }
    {
      std::lock_guard lock(mutex_);
      busy_ = false;
    }
    changed_.notify_all();
  }
}

namespace {

const std::string ok_head = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n";

// Writes `bytes` one at a time, `gap` apart, until the client goes away,
// the server stops or `limit` has passed.
void trickle(peer& p, std::string_view bytes, std::chrono::milliseconds gap,
             std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (std::size_t i = 0; std::chrono::steady_clock::now() < until; i = (i + 1) % bytes.size()) {
    if (!p.write(bytes.substr(i, 1)) || !p.pause(gap)) return;
  }
}

}  // namespace

std::vector<scenario> scenarios(std::chrono::milliseconds deadline) {
  const auto limit = deadline * 5;
  const auto gap = std::max(deadline / 20, std::chrono::milliseconds(1));
  std::vector<scenario> all;
  // clang-format off
  all.push_back({"head trickled one byte at a time past the deadline", false,
                 [=](peer& p) {
                   if (!p.read_head()) return;
                   trickle(p, "HTTP/1.1 200 OK\r\nX-Slow: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", gap, limit);
                 },
                 outcome::request_error, "operation timed out", {}});
  all.push_back({"garbage status line", false,
                 [](peer& p) {
                   if (p.read_head()) p.write("SSH-2.0-OpenSSH_9.2\r\n\r\n");
                 },
                 outcome::request_error, "invalid HTTP response", {}});
  all.push_back({"HTTP/1.0 answer delimited by the end of the connection", false,
                 [](peer& p) {
                   if (p.read_head()) p.write("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nold ZEVO");
                 },
                 outcome::page_text, {}, "old ZEVO"});
  all.push_back({"100 and 103 before the final response", false,
                 [](peer& p) {
                   if (!p.read_head()) return;
                   p.write("HTTP/1.1 100 Continue\r\n\r\n");
                   p.write("HTTP/1.1 103 Early Hints\r\nLink: </style.css>; rel=preload\r\n\r\n");
                   p.write(ok_head + "Content-Length: 5\r\n\r\nfinal");
                 },
                 outcome::page_text, {}, "final"});
  // RFC 9112 section 6.1: Transfer-Encoding overrides Content-Length, and
  // such a message ought to be handled as an error (request smuggling); the
  // one thing that must never happen is framing by the Content-Length.
  all.push_back({"Content-Length together with Transfer-Encoding", false,
                 [](peer& p) {
                   if (p.read_head()) {
                     p.write(ok_head + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n"
                                       "5\r\nchunk\r\n0\r\n\r\n");
                   }
                 },
                 outcome::request_error, "invalid HTTP response", {}});
  // RFC 9112 section 6.3, item 5: an invalid Content-Length is an
  // unrecoverable framing error.
  all.push_back({"conflicting Content-Lengths", false,
                 [](peer& p) {
                   if (p.read_head()) p.write(ok_head + "Content-Length: 3\r\nContent-Length: 4\r\n\r\nabcd");
                 },
                 outcome::request_error, "invalid HTTP response", {}});
  all.push_back({"chunk size that overflows 64 bits", false,
                 [](peer& p) {
                   if (p.read_head()) {
                     p.write(ok_head + "Transfer-Encoding: chunked\r\n\r\n"
                                       "1\r\na\r\n10000000000000001\r\nb\r\n0\r\n\r\n");
                   }
                 },
                 outcome::body_error, "error reading a body from connection", {}});
  all.push_back({"server closes in the middle of the TLS handshake", true,
                 [](peer& p) {
                   (void)p.read_some(std::chrono::seconds(2));  // the ClientHello
                   p.write("\x16\x03\x03\x00\x40\x02\x00\x00");  // a ServerHello cut short
                   p.close();
                 },
                 outcome::request_error, "", {}});
  all.push_back({"head of 10 MB", false,
                 [](peer& p) {
                   if (!p.read_head()) return;
                   std::string head = ok_head;
                   const std::string field = "X-Filler: " + std::string(1000, 'f') + "\r\n";
                   while (head.size() < 10 * 1024 * 1024) head += field;
                   p.write(head + "Content-Length: 0\r\n\r\n");
                 },
                 outcome::request_error, "message head is too large", {}});
  all.push_back({"head of 10 MB in one field", false,
                 [](peer& p) {
                   if (!p.read_head()) return;
                   p.write(ok_head + "X-Filler: " + std::string(10 * 1024 * 1024, 'f') + "\r\n\r\n");
                 },
                 outcome::request_error, "message head is too large", {}});
  all.push_back({"body that never ends before the body deadline", false,
                 [=](peer& p) {
                   if (!p.read_head()) return;
                   if (!p.write(ok_head + "Transfer-Encoding: chunked\r\n\r\n")) return;
                   trickle(p, "1\r\nz\r\n", gap, limit);
                 },
                 outcome::decode_error, "operation timed out", {}});
  all.push_back({"body cut short of its Content-Length", false,
                 [](peer& p) {
                   if (p.read_head()) p.write(ok_head + "Content-Length: 100\r\n\r\nshort");
                 },
                 outcome::body_error, "error reading a body from connection", {}});
  all.push_back({"connection reset before any answer", false,
                 [](peer& p) {
                   if (p.read_head()) p.close(/*abort=*/true);
                 },
                 outcome::request_error, "", {}});
  all.push_back({"more than 100 header fields", false,
                 [](peer& p) {
                   if (!p.read_head()) return;
                   std::string head = ok_head;
                   for (int i = 0; i < 120; ++i) head += "X-F" + std::to_string(i) + ": v\r\n";
                   p.write(head + "Content-Length: 0\r\n\r\n");
                 },
                 outcome::request_error, "message head is too large", {}});
  // clang-format on
  return all;
}

authorsift::fetch_test_settings loopback_fetch_settings(std::chrono::milliseconds timeout) {
  authorsift::fetch_test_settings s;
  s.timeout = timeout;
  s.resolver = [](const std::string&, std::uint16_t) -> http::resolve_result {
    return std::vector<std::string>{"127.0.0.1"};
  };
  return s;
}

}  // namespace hostile
