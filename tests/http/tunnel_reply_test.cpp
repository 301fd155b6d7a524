// The CONNECT request bytes and the judgement of a proxy's reply.
#include <gtest/gtest.h>

#include "http/http_internal.h"

namespace {

using http::tunnel_reply_state;

TEST(http_connect_request, exact_bytes_with_and_without_credentials) {
  EXPECT_EQ(http::connect_request("example.test", 443, std::nullopt),
            "CONNECT example.test:443 HTTP/1.1\r\nHost: example.test:443\r\n\r\n");
  // RFC 7617 section 2's own example pair.
  EXPECT_EQ(http::connect_request("[::1]", 8443, std::string("Aladdin:open sesame")),
            "CONNECT [::1]:8443 HTTP/1.1\r\nHost: [::1]:8443\r\n"
            "Proxy-Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n\r\n");
}

TEST(http_tunnel_reply, judged_by_start_end_and_size) {
  const std::string long_head = "HTTP/1.1 200 OK\r\n" + std::string(8192 - 17, 'x');
  struct case_ {
    std::string received;
    bool at_eof;
    tunnel_reply_state expected;
  };
  const case_ cases[] = {
      {"HTTP/1.1 200 Connection established\r\n\r\n", false, tunnel_reply_state::open},
      {"HTTP/1.0 200 OK\r\nVia: p\r\n\r\n", false, tunnel_reply_state::open},
      {"HTTP/1.1 200 OK\r\n", false, tunnel_reply_state::need_more},
      // The whole reply must end the head: bytes after the empty line are
      // not taken as the start of the tunnel.
      {"HTTP/1.1 200 OK\r\n\r\nextra", false, tunnel_reply_state::need_more},
      {long_head, false, tunnel_reply_state::too_long},
      {"HTTP/1.1 407 Proxy Authentication Required\r\n\r\n", false,
       tunnel_reply_state::auth_required},
      {"HTTP/1.0 407 Proxy Authentication Required\r\n\r\n", false,
       tunnel_reply_state::unsuccessful},
      {"HTTP/1.1 403 Forbidden\r\n\r\n", false, tunnel_reply_state::unsuccessful},
      // Fewer than 12 bytes is no verdict: a reply cut by TCP reads on.
      {"HTTP/1.1 2", false, tunnel_reply_state::need_more},
      {"HTTP/1.1 40", false, tunnel_reply_state::need_more},
      {"", false, tunnel_reply_state::need_more},
      {"HTTP/1.1 2", true, tunnel_reply_state::eof},
      {"HTTP/1.1 200", false, tunnel_reply_state::need_more},
      {"HTTP/1.1 201", false, tunnel_reply_state::unsuccessful},
      {"http/1.1 200 ok\r\n\r\n", false, tunnel_reply_state::unsuccessful},
      {"", true, tunnel_reply_state::eof},
      {"HTTP/1.1 200 OK\r\n", true, tunnel_reply_state::eof},
  };
  for (const case_& c : cases) {
    EXPECT_EQ(http::judge_tunnel_reply(c.received, c.at_eof), c.expected)
        << "reply: " << c.received.substr(0, 40) << " eof=" << c.at_eof;
  }
}

TEST(http_tunnel_reply, failure_texts) {
  EXPECT_EQ(http::describe(http::tunnel_failure(tunnel_reply_state::too_long)),
            "proxy headers too long for tunnel");
  EXPECT_EQ(http::describe(http::tunnel_failure(tunnel_reply_state::auth_required)),
            "proxy authentication required");
  EXPECT_EQ(http::describe(http::tunnel_failure(tunnel_reply_state::unsuccessful)),
            "unsuccessful tunnel");
  EXPECT_EQ(http::describe(http::tunnel_failure(tunnel_reply_state::eof)),
            "unexpected eof while tunneling");
}

}  // namespace
