#include "connection.h"

#include <poll.h>

#include <boost/asio/write.hpp>

#include "tls.h"

namespace http::detail {

namespace {

// Why verification failed; when no issuer was found and the trust store
// had not loaded, that is said beneath it.
error verification_failure(long verify) {
  std::string why = X509_verify_cert_error_string(verify);
  const bool no_issuer = verify == X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY ||
                         verify == X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT ||
                         verify == X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE ||
                         verify == X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT ||
                         verify == X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN;
  const std::optional<std::string>& not_loaded = process_trust_store_not_loaded();
  if (!no_issuer || !not_loaded) return error(std::move(why));
  return error(std::move(why), error(error_code::trust_store_not_loaded, error(*not_loaded)));
}

}  // namespace

tcp::socket::lowest_layer_type& connection::socket() {
  return std::visit([](auto& s) -> tcp::socket::lowest_layer_type& { return s.lowest_layer(); },
                    stream_);
}

template <class Start>
io_result connection::await(Start&& start, clock::time_point deadline) {
  io_result result;
  bool done = false;
  start([&](boost::system::error_code ec, std::size_t n = 0) {
    result.ec = ec;
    result.bytes = n;
    done = true;
  });
  if (!run_until(
          io_, [&] { return done; }, deadline)) {
    // Closing the socket completes every operation on it, through the TLS
    // layers too; the connection is of no further use.
    boost::system::error_code ignored;
    socket().close(ignored);
    drain_until(io_, [&] { return done; });
    result.timed_out = true;
  }
  return result;
}

io_result connection::read_some(asio::mutable_buffer into, clock::time_point deadline) {
  return await(
      [&](auto handler) {
        std::visit([&](auto& s) { s.async_read_some(into, handler); }, stream_);
      },
      deadline);
}

io_result connection::write_all(std::string_view bytes, clock::time_point deadline) {
  return await(
      [&](auto handler) {
        std::visit([&](auto& s) { asio::async_write(s, asio::buffer(bytes), handler); }, stream_);
      },
      deadline);
}

std::expected<void, step_failure> connection::start_tls(ssl::context& context,
                                                        std::string_view host,
                                                        clock::time_point deadline) {
  SSL* handle = nullptr;
  if (stream_.index() == 0) {
    tcp::socket s = std::move(std::get<0>(stream_));
    handle = stream_.emplace<1>(std::move(s), context).native_handle();
  } else {
    tls_over_tcp inner = std::move(std::get<1>(stream_));
    handle = stream_.emplace<2>(std::move(inner), context).native_handle();
  }
  if (auto prepared = prepare_tls_connection(handle, host); !prepared) {
    return std::unexpected(step_failure{prepared.error()});
  }
  const io_result r = await(
      [&](auto handler) {
        std::visit(
            [&](auto& s) {
              if constexpr (!std::is_same_v<std::decay_t<decltype(s)>, tcp::socket>) {
                s.async_handshake(ssl::stream_base::client,
                                  [handler](boost::system::error_code ec) mutable { handler(ec); });
              }
            },
            stream_);
      },
      deadline);
  if (r.timed_out) return std::unexpected(timed_out());
  if (r.ec) {
    const long verify = SSL_get_verify_result(handle);
    error detail = verify != X509_V_OK ? error(r.ec.message(), verification_failure(verify))
                                       : error(r.ec.message());
    return std::unexpected(
        step_failure{error(error_code::tls_handshake_failed, std::move(detail))});
  }
  return {};
}

bool connection::looks_reusable() {
  if (!pending.empty()) return false;
  auto& s = socket();
  if (!s.is_open()) return false;
  pollfd p{};
  p.fd = s.native_handle();
  p.events = POLLIN;
  return ::poll(&p, 1, 0) == 0;
}

}  // namespace http::detail
