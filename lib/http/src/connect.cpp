#include "connect.h"

#include <netdb.h>
#include <sys/socket.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

namespace http::detail {

namespace {

constexpr auto family_fallback_delay = std::chrono::milliseconds(300);

struct addrinfo_free {
  void operator()(addrinfo* list) const { ::freeaddrinfo(list); }
};
using addrinfo_list = std::unique_ptr<addrinfo, addrinfo_free>;

std::expected<std::vector<tcp::endpoint>, std::string> system_resolve(const std::string& host,
                                                                      std::uint16_t port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  errno = 0;
  const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
  const int error_number = errno;
  // Owned before anything else can throw: the copy below allocates.
  const addrinfo_list list(rc == 0 ? found : nullptr);
  // The resolver's own words for these say less than they could: memory ran
  // out like anywhere else, and a system error has its errno. glibc's
  // getaddrinfo reports a hosts file it could not read for lack of memory as
  // "Name or service not known", leaving ENOMEM in errno.
  if (rc == EAI_MEMORY || (rc != 0 && error_number == ENOMEM)) throw std::bad_alloc();
  if (rc == EAI_SYSTEM) return std::unexpected(std::string(std::strerror(error_number)));
  if (rc != 0) return std::unexpected(std::string(::gai_strerror(rc)));
  std::vector<tcp::endpoint> endpoints;
  for (const addrinfo* ai = list.get(); ai != nullptr; ai = ai->ai_next) {
    if (ai->ai_family != AF_INET && ai->ai_family != AF_INET6) continue;
    tcp::endpoint ep;
    std::memcpy(ep.data(), ai->ai_addr, ai->ai_addrlen);
    ep.port(port);
    endpoints.push_back(ep);
  }
  return endpoints;
}

std::expected<std::vector<tcp::endpoint>, std::string> hooked_resolve(
    const stand_in_resolver& stand_in, const std::string& host, std::uint16_t port) {
  resolve_result names = stand_in(host, port);
  if (!names) return std::unexpected(names.error());
  std::vector<tcp::endpoint> endpoints;
  for (const std::string& ip : *names) {
    boost::system::error_code ec;
    const auto address = asio::ip::make_address(ip, ec);
    if (ec) return std::unexpected("resolver gave a bad address: " + ip);
    endpoints.emplace_back(address, port);
  }
  return endpoints;
}

}  // namespace

std::string_view unbracketed(std::string_view host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    return host.substr(1, host.size() - 2);
  }
  return host;
}

std::expected<std::vector<tcp::endpoint>, step_failure> resolve(asio::io_context& io,
                                                                const std::string& host,
                                                                std::uint16_t port,
                                                                const stand_in_resolver& stand_in,
                                                                clock::time_point deadline) {
  boost::system::error_code literal_ec;
  const auto literal = asio::ip::make_address(std::string(unbracketed(host)), literal_ec);
  if (!literal_ec) return std::vector<tcp::endpoint>{tcp::endpoint(literal, port)};

  // getaddrinfo blocks and cannot be cancelled; it runs on a thread of its
  // own that reports back through the io_context. At the deadline the fetch
  // still waits for that thread, so none outlives the call. Whatever the
  // thread throws (memory running out, say) is carried back here and thrown
  // again on the calling thread, never left to end the process.
  std::expected<std::vector<tcp::endpoint>, std::string> result;
  std::exception_ptr thrown;
  std::atomic<bool> done{false};
  auto work = asio::make_work_guard(io);
  std::thread worker;
  try {
    worker = std::thread([&] {
      try {
        result = stand_in ? hooked_resolve(stand_in, host, port) : system_resolve(host, port);
      } catch (...) {
        thrown = std::current_exception();
      }
      done = true;
      // Wakes the waiting loop; posting needs memory, and if there is none
      // stopping the loop wakes it as well.
      try {
        asio::post(io, [] {});
      } catch (...) {
        io.stop();
      }
    });
  } catch (const std::system_error& e) {
    return std::unexpected(
        step_failure{error(error_code::dns_error, error(error_code::resolver_thread_not_started,
                                                        error(e.code().message())))});
  }
  // The thread ends before anything here unwinds, whatever throws.
  struct joiner {
    std::thread& t;
    ~joiner() {
      if (t.joinable()) t.join();
    }
  } join_on_exit{worker};
  const bool in_time = run_until(
      io, [&] { return done.load(); }, deadline);
  worker.join();
  work.reset();
  if (thrown) std::rethrow_exception(thrown);
  if (!in_time) return std::unexpected(timed_out());
  if (!result)
    return std::unexpected(step_failure{error(error_code::dns_error, error(result.error()))});
  if (result->empty()) {
    return std::unexpected(
        step_failure{error(error_code::dns_error, error(error_code::no_addresses_for_host))});
  }
  return std::move(*result);
}

namespace {

// One family's addresses, tried one after another.
struct attempt_group {
  std::vector<tcp::endpoint> endpoints;
  std::size_t next = 0;
  std::optional<tcp::socket> socket;
  bool started = false;
  bool failed = false;
};

class dual_stack_connector {
 public:
  dual_stack_connector(asio::io_context& io, const std::vector<tcp::endpoint>& endpoints)
      : io_(io), fallback_timer_(io) {
    const bool first_v6 = endpoints.front().address().is_v6();
    for (const tcp::endpoint& ep : endpoints) {
      groups_[ep.address().is_v6() == first_v6 ? 0 : 1].endpoints.push_back(ep);
    }
  }

  std::expected<tcp::socket, step_failure> run(clock::time_point deadline) {
    start(groups_[0]);
    if (!groups_[1].endpoints.empty() && !groups_[1].started) {
      ++pending_;
      fallback_timer_.expires_after(family_fallback_delay);
      fallback_timer_.async_wait([this](boost::system::error_code ec) {
        --pending_;
        if (!ec && !winner_) start(groups_[1]);
      });
    }
    const bool in_time = run_until(
        io_, [this] { return finished(); }, deadline);
    stop_all();
    drain_until(io_, [this] { return pending_ == 0; });
    if (winner_) return std::move(*winner_);
    if (!in_time) return std::unexpected(timed_out());
    return std::unexpected(
        step_failure{error(error_code::tcp_connect_error, error(last_error_.message()))});
  }

 private:
  bool finished() const {
    if (winner_) return true;
    for (const attempt_group& g : groups_) {
      if (!g.endpoints.empty() && !g.failed) return false;
    }
    return true;
  }

  // NOLINTNEXTLINE(misc-no-recursion): try_next starts the other family once at most.
  void start(attempt_group& g) {
    if (g.started) return;
    g.started = true;
    try_next(g);
  }

  // NOLINTNEXTLINE(misc-no-recursion): starts the other family once at most.
  void try_next(attempt_group& g) {
    while (g.next < g.endpoints.size()) {
      const tcp::endpoint ep = g.endpoints[g.next++];
      boost::system::error_code ec;
      g.socket.emplace(io_);
      g.socket->open(ep.protocol(), ec);
      if (!ec) g.socket->set_option(tcp::no_delay(true), ec);
      if (ec) {
        last_error_ = ec;
        g.socket.reset();
        continue;
      }
      ++pending_;
      g.socket->async_connect(ep, [this, &g](boost::system::error_code connect_ec) {
        --pending_;
        on_connect(g, connect_ec);
      });
      return;
    }
    g.failed = true;
    // The other family need not wait out the fallback delay once this one
    // has nothing left to try.
    attempt_group& other = &g == &groups_[0] ? groups_[1] : groups_[0];
    if (!other.endpoints.empty() && !other.started && !winner_) {
      fallback_timer_.cancel();
      start(other);
    }
  }

  void on_connect(attempt_group& g, boost::system::error_code ec) {
    if (winner_ || stopped_) {
      g.socket.reset();
      return;
    }
    if (ec) {
      last_error_ = ec;
      g.socket.reset();
      try_next(g);
      return;
    }
    winner_.emplace(std::move(*g.socket));
    g.socket.reset();
  }

  void stop_all() {
    stopped_ = true;
    fallback_timer_.cancel();
    for (attempt_group& g : groups_) {
      if (g.socket) {
        boost::system::error_code ignored;
        g.socket->close(ignored);
      }
    }
  }

  asio::io_context& io_;
  std::array<attempt_group, 2> groups_;
  asio::steady_timer fallback_timer_;
  std::optional<tcp::socket> winner_;
  boost::system::error_code last_error_;
  int pending_ = 0;
  bool stopped_ = false;
};

}  // namespace

std::expected<tcp::socket, step_failure> connect_dual_stack(
    asio::io_context& io, const std::vector<tcp::endpoint>& endpoints, clock::time_point deadline) {
  dual_stack_connector connector(io, endpoints);
  return connector.run(deadline);
}

}  // namespace http::detail
