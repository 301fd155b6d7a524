// The CONNECT request bytes and the judgement of a proxy's reply.
#include <gtest/gtest.h>

#include "http/http_internal.h"

namespace {

using http::error_code;
using http::tunnel_progress;
using verdict = std::expected<tunnel_progress, error_code>;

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
  const verdict open = tunnel_progress::open;
  const verdict need_more = tunnel_progress::need_more;
  const verdict too_long = std::unexpected(error_code::proxy_headers_too_long);
  const verdict auth_required = std::unexpected(error_code::proxy_authentication_required);
  const verdict unsuccessful = std::unexpected(error_code::unsuccessful_tunnel);
  const verdict eof = std::unexpected(error_code::unexpected_eof_while_tunneling);
  struct case_ {
    std::string received;
    bool at_eof;
    verdict expected;
  };
  const case_ cases[] = {
      {"HTTP/1.1 200 Connection established\r\n\r\n", false, open},
      {"HTTP/1.0 200 OK\r\nVia: p\r\n\r\n", false, open},
      {"HTTP/1.1 200 OK\r\n", false, need_more},
      // The whole reply must end the head: bytes after the empty line are
      // not taken as the start of the tunnel.
      {"HTTP/1.1 200 OK\r\n\r\nextra", false, need_more},
      {long_head, false, too_long},
      {"HTTP/1.1 407 Proxy Authentication Required\r\n\r\n", false, auth_required},
      {"HTTP/1.0 407 Proxy Authentication Required\r\n\r\n", false, unsuccessful},
      {"HTTP/1.1 403 Forbidden\r\n\r\n", false, unsuccessful},
      // Fewer than 12 bytes is no verdict: a reply cut by TCP reads on.
      {"HTTP/1.1 2", false, need_more},
      {"HTTP/1.1 40", false, need_more},
      {"", false, need_more},
      {"HTTP/1.1 2", true, eof},
      {"HTTP/1.1 200", false, need_more},
      {"HTTP/1.1 201", false, unsuccessful},
      {"http/1.1 200 ok\r\n\r\n", false, unsuccessful},
      {"", true, eof},
      {"HTTP/1.1 200 OK\r\n", true, eof},
  };
  for (const case_& c : cases) {
    EXPECT_EQ(http::judge_tunnel_reply(c.received, c.at_eof), c.expected)
        << "reply: " << c.received.substr(0, 40) << " eof=" << c.at_eof;
  }
}

}  // namespace
