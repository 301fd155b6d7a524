#include "test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>

#include <csignal>
#include <stdexcept>

namespace test_support {

namespace {
// A peer that closes while a handler writes must not end the test process.
const bool broken_pipe_ignored = [] {
  std::signal(SIGPIPE, SIG_IGN);
  return true;
}();
}  // namespace

std::string http_response(int status, const std::string& body,
                          const std::vector<std::string>& fields) {
  std::string out = "HTTP/1.1 " + std::to_string(status) + " Status\r\n";
  for (const std::string& f : fields) out += f + "\r\n";
  out += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  out += body;
  return out;
}

std::uint16_t free_loopback_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

test_server::handler answer_every_request(std::string response) {
  return [response = std::move(response)](peer& p) {
    while (p.read_head()) {
      if (!p.write(response)) return;
    }
  };
}

namespace {

ssize_t raw_read(int fd, SSL* ssl, char* into, std::size_t n) {
  if (ssl) {
    const int r = SSL_read(ssl, into, static_cast<int>(n));
    return r > 0 ? r : -1;
  }
  return ::recv(fd, into, n, 0);
}

int on_client_hello(SSL* ssl, int*, void* arg) {
  client_hello_seen hello;
  const unsigned char* data = nullptr;
  std::size_t size = 0;
  // server_name: list length (2), name type (1), name length (2), name.
  if (SSL_client_hello_get0_ext(ssl, TLSEXT_TYPE_server_name, &data, &size) == 1 && size > 5) {
    hello.server_name.emplace(reinterpret_cast<const char*>(data) + 5, size - 5);
  }
  hello.alpn = SSL_client_hello_get0_ext(ssl, TLSEXT_TYPE_application_layer_protocol_negotiation,
                                         &data, &size) == 1;
  hello.legacy_session_id_size = SSL_client_hello_get0_session_id(ssl, &data);
  if (SSL_client_hello_get0_ext(ssl, TLSEXT_TYPE_supported_versions, &data, &size) == 1 &&
      size >= 1) {
    for (std::size_t i = 1; i + 1 < size && i + 1 <= data[0]; i += 2) {
      hello.supported_versions.push_back(static_cast<unsigned>(data[i] << 8 | data[i + 1]));
    }
  }
  static_cast<test_server*>(arg)->record_hello(std::move(hello));
  return SSL_CLIENT_HELLO_SUCCESS;
}

}  // namespace

std::optional<std::string> peer::read_head() {
  for (;;) {
    const auto end = buffered_.find("\r\n\r\n");
    if (end != std::string::npos) {
      std::string head = buffered_.substr(0, end + 4);
      buffered_.erase(0, end + 4);
      server_->record(head);
      return head;
    }
    char chunk[16384];
    const ssize_t n = raw_read(fd_, ssl_, chunk, sizeof chunk);
    if (n <= 0) return std::nullopt;
    buffered_.append(chunk, static_cast<std::size_t>(n));
  }
}

std::string peer::read_available() {
  std::string out = std::move(buffered_);
  buffered_.clear();
  if (!out.empty()) return out;
  char chunk[16384];
  const ssize_t n = raw_read(fd_, ssl_, chunk, sizeof chunk);
  if (n > 0) out.assign(chunk, static_cast<std::size_t>(n));
  return out;
}

std::string peer::read_some(std::size_t limit) {
  std::string out = std::move(buffered_);
  buffered_.clear();
  char chunk[16384];
  while (out.size() < limit) {
    const ssize_t n = raw_read(fd_, ssl_, chunk, sizeof chunk);
    if (n <= 0) break;
    out.append(chunk, static_cast<std::size_t>(n));
  }
  return out;
}

bool peer::write(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = 0;
    if (ssl_) {
      const int r = SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size()));
      n = r > 0 ? r : -1;
    } else {
      n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool peer::pause(std::chrono::milliseconds how_long) { return server_->pause(how_long); }

void peer::close_notify() {
  if (ssl_) SSL_shutdown(ssl_);
}

void peer::reset() {
  const linger abort_on_close{1, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abort_on_close, sizeof abort_on_close);
}

void peer::fix_receive_buffer(int bytes) {
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}

void peer::relay_to(std::uint16_t port) {
  const int out = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(out, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    ::close(out);
    return;
  }
  if (!buffered_.empty()) {
    ::send(out, buffered_.data(), buffered_.size(), MSG_NOSIGNAL);
    buffered_.clear();
  }
  char chunk[16384];
  while (!server_->stopping()) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {out, POLLIN, 0}};
    if (!(ssl_ && SSL_pending(ssl_) > 0) && ::poll(fds, 2, 100) <= 0) continue;
    if ((ssl_ && SSL_pending(ssl_) > 0) || (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      const ssize_t n = raw_read(fd_, ssl_, chunk, sizeof chunk);
      if (n <= 0 || ::send(out, chunk, static_cast<std::size_t>(n), MSG_NOSIGNAL) <= 0) break;
    }
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      const ssize_t n = ::recv(out, chunk, sizeof chunk, 0);
      if (n <= 0 || !write(std::string_view(chunk, static_cast<std::size_t>(n)))) break;
    }
  }
  ::close(out);
}

test_server::test_server(handler h, std::optional<key_pair_files> tls, bool ipv6)
    : handler_(std::move(h)) {
  if (tls) {
    tls_ = SSL_CTX_new(TLS_server_method());
    use_identity(*tls);
    SSL_CTX_set_client_hello_cb(tls_, on_client_hello, this);
  }
  listener_ = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (ipv6) {
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::listen(listener_, 16);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin6_port);
  } else {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::listen(listener_, 16);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  thread_ = std::thread([this] { run(); });
}

test_server::~test_server() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (const int fd = current_fd_.load(); fd >= 0) ::shutdown(fd, SHUT_RDWR);
  thread_.join();
  ::close(listener_);
  if (tls_) SSL_CTX_free(tls_);
}

void test_server::use_identity(const key_pair_files& identity) {
  std::lock_guard lock(mutex_);
  if (SSL_CTX_use_certificate_file(tls_, identity.cert_file.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_use_PrivateKey_file(tls_, identity.key_file.c_str(), SSL_FILETYPE_PEM) != 1) {
    throw std::runtime_error("test server: bad certificate");
  }
}

std::vector<bool> test_server::resumed_handshakes() const {
  std::lock_guard lock(mutex_);
  return resumed_;
}

bool test_server::wait_idle(std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait_until(lock, until, [this] { return !busy_; });
      if (busy_) return false;
    }
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, 0) == 0) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void test_server::run() {
  while (!stopping_) {
    // Polled rather than blocked in accept, so that stopping is seen and a
    // connection counts as busy from before its accept (wait_idle).
    pollfd ready_to_accept{listener_, POLLIN, 0};
    if (::poll(&ready_to_accept, 1, 20) <= 0) continue;
    {
      std::lock_guard lock(mutex_);
      busy_ = true;
    }
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      {
        std::lock_guard lock(mutex_);
        busy_ = false;
      }
      wake_.notify_all();
      continue;
    }
    current_fd_ = fd;
    // Without this, Nagle's algorithm and the client's delayed ACKs hold
    // the server's second small write for 40 ms.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (stopping_) ::shutdown(fd, SHUT_RDWR);
    peer p;
    p.fd_ = fd;
    p.index_ = accepted_++;
    p.server_ = this;
    bool ready = true;
    if (tls_) {
      {
        std::lock_guard lock(mutex_);
        p.ssl_ = SSL_new(tls_);
      }
      SSL_set_fd(p.ssl_, fd);
      ready = SSL_accept(p.ssl_) == 1;
      ERR_clear_error();
      if (ready) {
        std::lock_guard lock(mutex_);
        resumed_.push_back(SSL_session_reused(p.ssl_) == 1);
      }
    }
    if (ready) handler_(p);
    current_fd_ = -1;
    if (p.ssl_) SSL_free(p.ssl_);
    ::close(fd);
    {
      std::lock_guard lock(mutex_);
      busy_ = false;
    }
    wake_.notify_all();
  }
}

void test_server::record(std::string head) {
  std::lock_guard lock(mutex_);
  requests_.push_back(std::move(head));
}

void test_server::record_hello(client_hello_seen hello) {
  std::lock_guard lock(mutex_);
  hellos_.push_back(std::move(hello));
}

std::vector<client_hello_seen> test_server::client_hellos() const {
  std::lock_guard lock(mutex_);
  return hellos_;
}

std::vector<std::string> test_server::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

bool test_server::pause(std::chrono::milliseconds how_long) {
  std::unique_lock lock(mutex_);
  return !wake_.wait_for(lock, how_long, [this] { return stopping_.load(); });
}

}  // namespace test_support
