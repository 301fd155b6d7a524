// One connection of a client: a TCP socket, possibly with TLS over it, and
// TLS again inside a tunnel through an https proxy.
#pragma once

#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>

#include <string>
#include <variant>

#include "byte_stream.h"
#include "connect.h"

namespace http::detail {

namespace ssl = asio::ssl;

class connection final : public byte_stream {
 public:
  connection(asio::io_context& io, tcp::socket socket, std::string key)
      : io_(io), stream_(std::in_place_index<0>, std::move(socket)), key_(std::move(key)) {}
  connection(const connection&) = delete;
  connection& operator=(const connection&) = delete;

  const std::string& key() const { return key_; }

  // Puts a TLS client over what the connection carries now and runs the
  // handshake with `host` as the peer's expected name.
  std::expected<void, step_failure> start_tls(ssl::context& context, std::string_view host,
                                              clock::time_point deadline);

  io_result read_some(asio::mutable_buffer into, clock::time_point deadline) override;
  io_result write_all(std::string_view bytes, clock::time_point deadline);

  // Whether an idle connection still looks open: nothing to read (no data,
  // no end of stream, no TLS alert) and no error pending.
  bool looks_reusable();

  // Served an earlier request of this fetch.
  bool reused = false;

 private:
  tcp::socket::lowest_layer_type& socket();

  template <class Start>
  io_result await(Start&& start, clock::time_point deadline);

  using tls_over_tcp = ssl::stream<tcp::socket>;
  using tls_over_tls = ssl::stream<tls_over_tcp>;

  asio::io_context& io_;
  std::variant<tcp::socket, tls_over_tcp, tls_over_tls> stream_;
  std::string key_;
};

}  // namespace http::detail
