// Through a proxy: the CONNECT tunnel (over plain TCP and over TLS to the
// proxy) and plain http requests in absolute form, against a fake proxy.
#include <gtest/gtest.h>

#include "fetch.h"
#include "test_server.h"

namespace {

using test_support::answer_every_request;
using test_support::certificates;
using test_support::fetch;
using test_support::http_response;
using test_support::local;
using test_support::peer;
using test_support::test_server;
using test_support::text_of;

// A CONNECT proxy that replies `reply`, in pieces written 20 ms apart, and,
// when it opens the tunnel, carries the bytes to `target_port` on loopback.
test_server::handler connect_proxy(std::vector<std::string> pieces, std::uint16_t target_port) {
  return [pieces, target_port](peer& p) {
    if (!p.read_head()) return;
    std::string reply;
    for (const std::string& piece : pieces) {
      if (!reply.empty() && !p.pause(std::chrono::milliseconds(20))) return;
      if (!piece.empty() && !p.write(piece)) return;
      reply += piece;
    }
    if (reply.starts_with("HTTP/1.1 200") || reply.starts_with("HTTP/1.0 200")) {
      p.relay_to(target_port);
    }
  };
}
test_server::handler connect_proxy(std::string reply, std::uint16_t target_port) {
  return connect_proxy(std::vector<std::string>{std::move(reply)}, target_port);
}

http::client_options through(const test_server& proxy, bool tls,
                             std::optional<std::string> credentials = std::nullopt) {
  http::client_options options;
  http::proxy_endpoint endpoint{tls, tls ? "localhost" : "127.0.0.1", proxy.port(), credentials};
  options.proxy_for = [endpoint](const url::url_record&) { return endpoint; };
  return options;
}

TEST(http_tunnel, connect_bytes_then_tls_with_the_site_inside) {
  test_server site(answer_every_request(http_response(200, "through the tunnel")),
                   certificates().localhost);
  const std::string authority = "localhost:" + std::to_string(site.port());
  for (const bool proxy_tls : {false, true}) {
    std::optional<test_support::key_pair_files> proxy_identity;
    if (proxy_tls) proxy_identity = certificates().localhost;
    test_server proxy(connect_proxy("HTTP/1.1 200 Connection established\r\n\r\n", site.port()),
                      proxy_identity);
    const auto r = fetch(local(site.port(), "/issues/1"),
                         through(proxy, proxy_tls, std::string("user:pa ss")));
    ASSERT_TRUE(r) << "proxy tls " << proxy_tls << ": " << text_of(r);
    EXPECT_EQ(r->body, "through the tunnel");
    ASSERT_EQ(proxy.requests().size(), 1u);
    EXPECT_EQ(proxy.requests()[0], "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority +
                                       "\r\nProxy-Authorization: Basic dXNlcjpwYSBzcw==\r\n\r\n");
  }
  // The site saw the request exactly as it would directly.
  EXPECT_EQ(site.requests().back(),
            "GET /issues/1 HTTP/1.1\r\naccept: */*\r\nhost: " + authority + "\r\n\r\n");
}

TEST(http_tunnel, a_reply_cut_anywhere_is_read_on) {
  test_server site(answer_every_request(http_response(200, "through the tunnel")),
                   certificates().localhost);
  const std::vector<std::vector<std::string>> replies = {
      {"HTTP/1.1 2", "00 Connection established\r\n\r\n"},
      {"H", "TTP/1.0 200", " OK\r\n", "\r\n"},
  };
  for (const auto& pieces : replies) {
    test_server proxy(connect_proxy(pieces, site.port()), std::nullopt);
    const auto r = fetch(local(site.port()), through(proxy, false));
    ASSERT_TRUE(r) << pieces[0] << ": " << text_of(r);
    EXPECT_EQ(r->body, "through the tunnel");
  }
}

TEST(http_tunnel, each_failure_has_its_cause_and_never_the_credentials) {
  struct case_ {
    const char* name;
    std::vector<std::string> reply;
    std::string cause;
  };
  std::string endless = "HTTP/1.1 200 OK\r\n";
  while (endless.size() < 9000) endless += "X-Padding: aaaaaaaaaaaaaaaaaaaaaaaa\r\n";
  const case_ cases[] = {
      {"403", {"HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n"}, "unsuccessful tunnel"},
      {"407",
       {"HTTP/1.1 407 Proxy Authentication Required\r\n\r\n"},
       "proxy authentication required"},
      {"head longer than the buffer", {endless}, "proxy headers too long for tunnel"},
      {"closed without a reply", {""}, "unexpected eof while tunneling"},
      {"closed after a short reply", {"HTTP/1.1 2"}, "unexpected eof while tunneling"},
      {"403 cut short", {"HTTP/1.1 4", "03 Forbidden\r\n\r\n"}, "unsuccessful tunnel"},
  };
  for (const case_& c : cases) {
    test_server proxy(connect_proxy(c.reply, 1), std::nullopt);
    const auto r = fetch(local(443), through(proxy, false, std::string("agent:hunter2")));
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error().phase, http::failure_phase::request);
    const std::string text = http::describe(r.error().cause);
    EXPECT_EQ(text, "opening a tunnel to localhost:443 through the proxy 127.0.0.1:" +
                        std::to_string(proxy.port()) + ": " + c.cause)
        << c.name;
    EXPECT_EQ(text.find("hunter2"), std::string::npos);
    EXPECT_EQ(text.find("YWdlbnQ6aHVudGVyMg"), std::string::npos);
  }
}

// The transport to the proxy failing under the tunnel: each failure names
// its step, and the credentials never show.
TEST(http_tunnel, the_connection_to_the_proxy_failing_at_each_step) {
  using namespace std::chrono_literals;
  // Credentials too large for the socket buffers make the CONNECT request
  // too large for them.
  const std::string large_credentials(test_support::more_than_socket_buffers_hold, 'c');
  struct case_ {
    const char* name;
    test_server::handler proxy;
    bool proxy_tls;  // the client expects TLS to the proxy
    std::string credentials;
    std::string cause_starts;  // after the step and the proxy's name, if any
    const char* step;          // the step the proxy is named in, if any
    // Only the stall waits for the deadline; the others must fail before
    // it, however loaded the machine.
    std::chrono::milliseconds head_timeout = 30s;
  };
  const case_ cases[] = {
      {"write stalls", [](peer& p) { p.pause(5s); }, false, large_credentials,
       "operation timed out: opening a tunnel to localhost:443 through the proxy", nullptr, 500ms},
      // Closed with the request's first bytes read and the rest unread: a reset.
      {"write reset", [](peer& p) { p.read_some(1); }, false, large_credentials,
       "error writing to proxy: ", "opening a tunnel to localhost:443 through"},
      {"reply reset",
       [](peer& p) {
         if (p.read_head()) p.reset();
       },
       false, "agent:hunter2",
       "error reading from proxy: ", "opening a tunnel to localhost:443 through"},
      {"no TLS at the https proxy", [](peer& p) { p.write("HTTP/1.1 400 Bad Request\r\n\r\n"); },
       true, "agent:hunter2", "tls handshake failed: ", "securing the connection to"},
  };
  for (const case_& c : cases) {
    test_server proxy(c.proxy, std::nullopt);
    http::client_options options = through(proxy, c.proxy_tls, c.credentials);
    options.head_timeout = c.head_timeout;
    const auto r = fetch(local(443), options);
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error().phase, http::failure_phase::request);
    const std::string text = http::describe(r.error().cause);
    const std::string named = c.step == nullptr ? ""
                                                : std::string(c.step) + " the proxy " +
                                                      (c.proxy_tls ? "localhost:" : "127.0.0.1:") +
                                                      std::to_string(proxy.port()) + ": ";
    EXPECT_TRUE(text.starts_with(named + c.cause_starts)) << c.name << ": " << text;
    EXPECT_EQ(text.find("hunter2"), std::string::npos);
  }
}

TEST(http_tunnel, no_credentials_no_authorization_field) {
  test_server proxy(connect_proxy("HTTP/1.1 403 Forbidden\r\n\r\n", 1), std::nullopt);
  const auto r = fetch("https://example.test/", through(proxy, false));
  ASSERT_FALSE(r);
  ASSERT_EQ(proxy.requests().size(), 1u);
  EXPECT_EQ(proxy.requests()[0],
            "CONNECT example.test:443 HTTP/1.1\r\nHost: example.test:443\r\n\r\n");
}

TEST(http_plain_proxy, http_goes_in_absolute_form_with_proxy_authorization) {
  for (const bool proxy_tls : {false, true}) {
    std::optional<test_support::key_pair_files> proxy_identity;
    if (proxy_tls) proxy_identity = certificates().localhost;
    test_server proxy(answer_every_request(http_response(200, "from the proxy")), proxy_identity);
    const auto r = fetch("http://example.test/page?q=1#f",
                         through(proxy, proxy_tls, std::string("user:pass")));
    ASSERT_TRUE(r) << text_of(r);
    EXPECT_EQ(r->body, "from the proxy");
    ASSERT_EQ(proxy.requests().size(), 1u);
    EXPECT_EQ(proxy.requests()[0],
              "GET http://example.test/page?q=1 HTTP/1.1\r\n"
              "accept: */*\r\n"
              "proxy-authorization: Basic dXNlcjpwYXNz\r\n"
              "host: example.test\r\n\r\n");
  }
}

TEST(http_plain_proxy, each_redirect_hop_asks_for_its_own_proxy) {
  // The https site is reached directly; its redirect to an http address
  // goes through the proxy that the http scheme names.
  test_server proxy(answer_every_request(http_response(200, "via proxy")), std::nullopt);
  test_server site(
      [](peer& p) {
        if (p.read_head())
          p.write(http_response(302, "", {"Location: http://example.test:8080/x"}));
      },
      certificates().localhost);
  http::client_options options;
  const std::uint16_t proxy_port = proxy.port();
  options.proxy_for = [proxy_port](const url::url_record& target) {
    std::optional<http::proxy_endpoint> chosen;
    if (target.scheme() == "http")
      chosen = http::proxy_endpoint{false, "127.0.0.1", proxy_port, {}};
    return chosen;
  };
  const auto r = fetch(local(site.port(), "/start"), options);
  ASSERT_TRUE(r) << text_of(r);
  EXPECT_EQ(r->body, "via proxy");
  ASSERT_EQ(proxy.requests().size(), 1u);
  EXPECT_EQ(
      proxy.requests()[0],
      "GET http://example.test:8080/x HTTP/1.1\r\naccept: */*\r\nhost: example.test:8080\r\n\r\n");
}

}  // namespace
