// The client of one fetch: its TLS context, its idle pool and its
// connections live exactly as long as one call of http::get.
#include <exception>
#include <memory>
#include <new>

#include "connection.h"
#include "http/http_internal.h"
#include "openssl_memory.h"
#include "request.h"
#include "response_reader.h"
#include "tls.h"
#include "url/url.h"

namespace http {

namespace detail {

namespace {

constexpr std::size_t redirect_limit = 10;

// Who a failed step was with, in its words: "connecting to the proxy
// 127.0.0.1:1", "resolving the site github.com". A redirect's target is
// named as such, so that a failure after a redirect says which host it was
// (the address a fetch error carries stays the one requested). The step
// comes above its own error ("connecting to the proxy 127.0.0.1:1: tcp
// connect error: ..."), but beneath a deadline that passed, which is the
// fetch's ("operation timed out: connecting to the proxy 10.0.0.1:3128").
enum class peer_role : std::uint8_t { site, redirect_target, proxy };

std::string peer_words(std::string_view doing, peer_role role, std::string_view host,
                       std::optional<std::uint16_t> port) {
  std::string words(doing);
  words += role == peer_role::proxy  ? " the proxy "
           : role == peer_role::site ? " the site "
                                     : " the redirect target ";
  words += host;
  if (port) {
    words += ':';
    words += std::to_string(*port);
  }
  return words;
}

step_failure with_peer(step_failure failed, std::string_view doing, peer_role role,
                       std::string_view host, std::optional<std::uint16_t> port) {
  if (failed.timed_out) {
    return step_failure{error(error_code::operation_timed_out,
                              error(error_code::at_peer, peer_words(doing, role, host, port))),
                        true};
  }
  return step_failure{
      error(error_code::at_peer, peer_words(doing, role, host, port), std::move(failed.cause))};
}

// What a request's exchange produced: the final head (1xx skipped) and the
// connection it came on, positioned at the body.
struct exchange_result {
  std::unique_ptr<connection> conn;
  std::unique_ptr<response_parser> parser;
};

class client {
 public:
  client(const client_options& options, const stand_in_resolver& resolver,
         tls_context_handle context)
      : options_(options), resolver_(resolver), tls_(context.release()) {}

  std::expected<response, failure> get(const url::url_record& address);

  // The phase the exchange is in, for a failure that comes as an exception
  // (memory running out) rather than as a value.
  failure_phase phase() const { return phase_; }

 private:
  std::expected<exchange_result, step_failure> exchange(const url::url_record& target,
                                                        const field_list& fields, peer_role role,
                                                        clock::time_point deadline);
  std::expected<std::unique_ptr<connection>, step_failure> open_connection(
      const url::url_record& target, const std::optional<proxy_endpoint>& proxy,
      const std::string& key, peer_role role, clock::time_point deadline);
  std::expected<void, step_failure> open_tunnel(connection& conn, const url::url_record& target,
                                                const proxy_endpoint& proxy,
                                                clock::time_point deadline);
  std::unique_ptr<connection> take_idle(const std::string& key);
  void keep_if_reusable(exchange_result& done);

  const client_options& options_;
  const stand_in_resolver& resolver_;
  asio::io_context io_{1};
  ssl::context tls_;
  // Declared after the io_context and the TLS context: connections go first.
  std::vector<std::unique_ptr<connection>> idle_;
  failure_phase phase_ = failure_phase::request;
};

std::string connection_key(const url::url_record& target,
                           const std::optional<proxy_endpoint>& proxy) {
  std::string key(target.scheme());
  key += "://";
  key += target.hostname();
  key += ':';
  key += std::to_string(target.effective_port().value_or(0));
  if (proxy) {
    key += proxy->tls ? " via https://" : " via http://";
    key += proxy->host;
    key += ':';
    key += std::to_string(proxy->port);
  }
  return key;
}

// A failure on a connection that is up, once a redirect has been followed:
// which target it was. (On the first request the site is the one the
// address names, and the words stay as they are.)
step_failure on_redirect_target(step_failure failed, std::string_view doing, peer_role role,
                                const url::url_record& target) {
  if (role != peer_role::redirect_target) return failed;
  return with_peer(std::move(failed), doing, role, target.hostname(), target.effective_port());
}

std::unique_ptr<connection> client::take_idle(const std::string& key) {
  for (auto it = idle_.begin(); it != idle_.end();) {
    if ((*it)->key() != key) {
      ++it;
      continue;
    }
    std::unique_ptr<connection> conn = std::move(*it);
    it = idle_.erase(it);
    // One the peer has closed (or sent anything to) while idle is dropped.
    if (!conn->looks_reusable()) continue;
    conn->reused = true;
    return conn;
  }
  return nullptr;
}

void client::keep_if_reusable(exchange_result& done) {
  // A redirect's body is not read from the network: the connection goes
  // back to the pool only when the whole message has already arrived with
  // its head and the server keeps the connection open.
  response_parser& p = *done.parser;
  if (!p.is_done() && !done.conn->pending.empty()) {
    p.eager(true);
    beast::error_code ec;
    p.put_body(done.conn->pending, ec);
    if (ec && ec != beast::http::error::need_more) return;
  }
  if (p.is_done() && p.keep_alive() && done.conn->pending.empty()) {
    idle_.push_back(std::move(done.conn));
  }
}

std::expected<void, step_failure> client::open_tunnel(connection& conn,
                                                      const url::url_record& target,
                                                      const proxy_endpoint& proxy,
                                                      clock::time_point deadline) {
  const std::string request = connect_request(
      target.hostname(), target.effective_port().value_or(443), proxy.basic_credentials);
  if (const io_result w = conn.write_all(request, deadline); w.timed_out || w.ec) {
    if (w.timed_out) return std::unexpected(timed_out());
    return std::unexpected(
        step_failure{error(error_code::error_writing_to_proxy, error(w.ec.message()))});
  }
  std::string reply(tunnel_reply_buffer_size, '\0');
  std::size_t filled = 0;
  for (;;) {
    const io_result r =
        conn.read_some(asio::buffer(reply.data() + filled, reply.size() - filled), deadline);
    if (r.timed_out) return std::unexpected(timed_out());
    if (r.ec && !is_end_of_stream(r.ec)) {
      return std::unexpected(
          step_failure{error(error_code::error_reading_from_proxy, error(r.ec.message()))});
    }
    filled += r.bytes;
    const auto judged = judge_tunnel_reply(std::string_view(reply.data(), filled), r.ec.failed());
    if (!judged) return std::unexpected(step_failure{error(judged.error())});
    if (*judged == tunnel_progress::open) return {};
  }
}

std::expected<std::unique_ptr<connection>, step_failure> client::open_connection(
    const url::url_record& target, const std::optional<proxy_endpoint>& proxy,
    const std::string& key, peer_role role, clock::time_point deadline) {
  const std::string host = proxy ? proxy->host : target.hostname();
  const std::uint16_t port = proxy ? proxy->port : target.effective_port().value_or(0);
  // The first leg of the connection: to the proxy when there is one.
  const peer_role first = proxy ? peer_role::proxy : role;
  auto endpoints = resolve(io_, host, port, resolver_, deadline);
  if (!endpoints) {
    return std::unexpected(
        with_peer(std::move(endpoints.error()), "resolving", first, host, std::nullopt));
  }
  auto socket = connect_dual_stack(io_, *endpoints, deadline);
  if (!socket) {
    return std::unexpected(
        with_peer(std::move(socket.error()), "connecting to", first, host, port));
  }
  auto conn = std::make_unique<connection>(io_, std::move(*socket), key);
  if (proxy && proxy->tls) {
    if (auto tls = conn->start_tls(tls_, proxy->host, deadline); !tls) {
      return std::unexpected(with_peer(std::move(tls.error()), "securing the connection to",
                                       peer_role::proxy, host, port));
    }
  }
  if (target.scheme() == "https") {
    const std::uint16_t target_port = target.effective_port().value_or(443);
    if (proxy) {
      if (auto tunnel = open_tunnel(*conn, target, *proxy, deadline); !tunnel) {
        std::string words = "opening a tunnel to " + target.hostname() + ':' +
                            std::to_string(target_port) + " through";
        return std::unexpected(
            with_peer(std::move(tunnel.error()), words, peer_role::proxy, host, port));
      }
    }
    if (auto tls = conn->start_tls(tls_, target.hostname(), deadline); !tls) {
      return std::unexpected(with_peer(std::move(tls.error()), "securing the connection to", role,
                                       target.hostname(), target_port));
    }
  }
  return conn;
}

std::expected<exchange_result, step_failure> client::exchange(const url::url_record& target,
                                                              const field_list& fields,
                                                              peer_role role,
                                                              clock::time_point deadline) {
  const std::optional<proxy_endpoint> proxy =
      options_.proxy_for ? options_.proxy_for(target) : std::nullopt;
  // Only a plain http request goes to the proxy itself, in absolute form.
  const bool absolute_form = proxy && target.scheme() == "http";
  const std::string request = serialize_request(target, fields, absolute_form,
                                                proxy ? proxy->basic_credentials : std::nullopt);
  const std::string key = connection_key(target, proxy);

  std::unique_ptr<connection> conn = take_idle(key);
  for (;;) {
    if (!conn) {
      auto opened = open_connection(target, proxy, key, role, deadline);
      if (!opened) return std::unexpected(std::move(opened.error()));
      conn = std::move(*opened);
    }
    const bool may_resend = conn->reused;
    const io_result w = conn->write_all(request, deadline);
    if (w.timed_out) return std::unexpected(timed_out());
    if (w.ec) {
      if (may_resend) {
        conn.reset();
        continue;
      }
      return std::unexpected(on_redirect_target(
          step_failure{error(error_code::error_writing_request, error(w.ec.message()))},
          "writing the request to", role, target));
    }
    auto head = read_head(*conn, deadline);
    if (!head) {
      if (may_resend && head.error().dropped && !head.error().why.timed_out) {
        conn.reset();
        continue;
      }
      return std::unexpected(
          on_redirect_target(std::move(head.error().why), "reading the response of", role, target));
    }
    return exchange_result{std::move(conn), std::move(*head)};
  }
}

std::expected<response, failure> client::get(const url::url_record& address) {
  if (!is_fetchable(address)) {
    return std::unexpected(
        failure{failure_phase::build, error(error_code::url_scheme_not_allowed)});
  }
  const clock::time_point head_deadline = clock::now() + options_.head_timeout;
  url::url_record current = address;
  field_list fields = initial_fields();
  std::vector<std::string> requested;
  for (;;) {
    const peer_role role = requested.empty() ? peer_role::site : peer_role::redirect_target;
    auto exchanged = exchange(current, fields, role, head_deadline);
    if (!exchanged) {
      return std::unexpected(failure{failure_phase::request, std::move(exchanged.error().cause)});
    }
    response_parser& head = *exchanged->parser;
    std::optional<url::url_record> target =
        redirect_target(head.status(), head.location(), current);
    if (!target) {
      phase_ = failure_phase::body;
      const clock::time_point body_deadline = clock::now() + options_.body_timeout;
      if (auto body = read_body(*exchanged->conn, head, body_deadline); !body) {
        const failure_phase phase =
            body.error().timed_out ? failure_phase::body_timeout : failure_phase::body;
        step_failure failed =
            on_redirect_target(std::move(body.error()), "reading the body of", role, current);
        return std::unexpected(failure{phase, std::move(failed.cause)});
      }
      return response{head.status(), head.content_type(), std::move(head.body())};
    }
    requested.push_back(current.href());
    if (requested.size() >= redirect_limit) {
      return std::unexpected(
          failure{failure_phase::redirect, error(error_code::too_many_redirects)});
    }
    apply_redirect(head.status(), current, *target, fields);
    keep_if_reusable(*exchanged);
    current = std::move(*target);
  }
}

}  // namespace

}  // namespace detail

namespace {

// The error with `root` as the last of its causes.
// NOLINTNEXTLINE(misc-no-recursion): as deep as the cause chain, a few errors.
error with_root_cause(const error& e, error_code root) {
  error copy = e;
  copy.cause =
      std::make_shared<const error>(e.cause ? with_root_cause(*e.cause, root) : error(root));
  return copy;
}

std::expected<response, failure> fetch(const url::url_record& address,
                                       const client_options& options,
                                       const stand_in_resolver& resolver) {
  // Memory running out is a failure of the phase it happens in, said in
  // words; the error made for it needs no memory of its own.
  const auto out_of_memory = [](failure_phase phase) {
    return std::unexpected(failure{phase, error(error_code::out_of_memory)});
  };
  std::unique_ptr<detail::client> client;
  try {
    auto context = detail::make_tls_context();
    if (!context) return std::unexpected(failure{failure_phase::build, std::move(context.error())});
    client = std::make_unique<detail::client>(options, resolver, std::move(*context));
  } catch (const std::bad_alloc&) {
    return out_of_memory(failure_phase::build);
  } catch (const std::exception& e) {
    return std::unexpected(failure{failure_phase::build, error(e.what())});
  }
  try {
    return client->get(address);
  } catch (const std::bad_alloc&) {
    return out_of_memory(client->phase());
  } catch (const std::exception& e) {
    // Boost reports a few resource failures (SSL_new, descriptor limits)
    // by exception; they end this request like any other failure.
    return std::unexpected(failure{client->phase(), error(e.what())});
  }
}

}  // namespace

bool is_fetchable(const url::url_record& address) {
  return (address.scheme() == "http" || address.scheme() == "https") &&
         address.kind_of_host() != url::host_kind::none &&
         address.kind_of_host() != url::host_kind::empty;
}

std::expected<response, failure> get(const url::url_record& address,
                                     const client_options& options) {
  return get(address, options, stand_in_resolver{});
}

std::expected<response, failure> get(const url::url_record& address, const client_options& options,
                                     const stand_in_resolver& resolver) {
  detail::watch_openssl_memory();
  const std::uint64_t openssl_failures = detail::openssl_allocation_failures();
  auto result = fetch(address, options, resolver);
  if (!result && detail::openssl_allocation_failures() != openssl_failures) {
    // OpenSSL found no memory on the way, and what it reported instead is
    // what followed from that: said so at the end of the causes.
    try {
      result.error().cause =
          with_root_cause(result.error().cause, error_code::openssl_out_of_memory);
    } catch (const std::bad_alloc&) {
      result.error().cause = error(error_code::out_of_memory);
    }
  }
  return result;
}

}  // namespace http
