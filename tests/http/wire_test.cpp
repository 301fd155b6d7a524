// What goes on the wire and what is accepted back: request bytes,
// redirects, response framing and head limits, against scripted peers.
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

// Answers once with raw bytes, then ends the connection with close_notify
// when `clean`, or by closing the socket alone.
test_server::handler once(std::string raw, bool clean = true) {
  return [raw, clean](peer& p) {
    if (!p.read_head()) return;
    p.write(raw);
    if (clean) p.close_notify();
  };
}

TEST(http_request_bytes, origin_form_accept_then_host_with_port) {
  test_server server(answer_every_request(http_response(200, "hi")), certificates().localhost);
  const std::string port = std::to_string(server.port());
  const auto r = fetch("https://localhost:" + port + "/QORB/Ember-net/issues/2000?q=1#frag");
  ASSERT_TRUE(r) << text_of(r);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0],
            "GET /QORB/Ember-net/issues/2000?q=1 HTTP/1.1\r\n"
            "accept: */*\r\n"
            "host: localhost:" +
                port + "\r\n\r\n");
}

TEST(http_response, any_status_yields_its_body) {
  for (const int status : {200, 404, 429, 500}) {
    test_server server(
        answer_every_request(http_response(status, "<p>page " + std::to_string(status),
                                           {"Content-Type: text/html; charset=utf-8"})),
        certificates().localhost);
    const auto r = fetch(local(server.port()));
    ASSERT_TRUE(r) << text_of(r);
    EXPECT_EQ(r->status, status);
    EXPECT_EQ(r->body, "<p>page " + std::to_string(status));
    EXPECT_EQ(r->content_type, "text/html; charset=utf-8");
  }
}

TEST(http_response, first_content_type_field_counts) {
  test_server server(answer_every_request(http_response(
                         200, "x", {"content-type: text/plain", "Content-Type: text/html"})),
                     certificates().localhost);
  const auto r = fetch(local(server.port()));
  ASSERT_TRUE(r) << text_of(r);
  EXPECT_EQ(r->content_type, "text/plain");
}

TEST(http_redirect, same_host_carries_accept_referer_host_and_reuses_the_connection) {
  test_server server(
      [](peer& p) {
        while (auto head = p.read_head()) {
          const bool first = head->starts_with("GET /start ");
          p.write(first ? http_response(302, "", {"Location: /next?x=1"})
                        : http_response(200, "arrived"));
        }
      },
      certificates().localhost);
  const std::string port = std::to_string(server.port());
  // The referer drops user name, password and fragment.
  const auto r = fetch("https://user:secret@localhost:" + port + "/start#top");
  ASSERT_TRUE(r) << text_of(r);
  EXPECT_EQ(r->body, "arrived");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1],
            "GET /next?x=1 HTTP/1.1\r\n"
            "accept: */*\r\n"
            "referer: https://localhost:" +
                port +
                "/start\r\n"
                "host: localhost:" +
                port + "\r\n\r\n");
  EXPECT_EQ(server.connections(), 1u);
}

TEST(http_redirect, every_followed_status_and_the_others_final) {
  for (const int status : {301, 302, 303, 307, 308, 300, 304, 305, 306}) {
    test_server server(
        [status](peer& p) {
          while (auto head = p.read_head()) {
            p.write(head->starts_with("GET /a ")
                        ? http_response(status, "redirect body", {"Location: /b"})
                        : http_response(200, "target"));
          }
        },
        certificates().localhost);
    const auto r = fetch(local(server.port(), "/a"));
    ASSERT_TRUE(r) << text_of(r);
    const bool followed =
        status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    // RFC 9112 section 6.3: a 304 has no body, whatever follows its head.
    const std::string final_body = status == 304 ? "" : "redirect body";
    EXPECT_EQ(r->body, followed ? "target" : final_body) << status;
  }
}

TEST(http_redirect, nine_followed_and_the_tenth_address_may_not_redirect_again) {
  for (const int hops : {9, 10}) {
    test_server server(
        [hops](peer& p) {
          while (auto head = p.read_head()) {
            // "GET /r<n> ..."
            const int n = std::stoi(head->substr(6));
            p.write(n < hops ? http_response(302, "", {"Location: /r" + std::to_string(n + 1)})
                             : http_response(200, "end of chain"));
          }
        },
        certificates().localhost);
    const auto r = fetch(local(server.port(), "/r0"));
    EXPECT_EQ(server.requests().size(), 10u) << hops;
    if (hops == 9) {
      ASSERT_TRUE(r) << text_of(r);
      EXPECT_EQ(r->body, "end of chain");
    } else {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().phase, http::failure_phase::redirect);
      EXPECT_EQ(http::describe(r.error().cause), "too many redirects");
    }
  }
}

// A failure after a redirect names the target that failed, by host and
// port; on the first request the site's failure reads as it always has.
TEST(http_redirect, a_failing_target_is_named) {
  test_server closes([](peer& p) { (void)p.read_head(); }, certificates().localhost);
  test_server cuts_short(once("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly this"),
                         certificates().localhost);
  const std::string nobody = std::to_string(test_support::free_loopback_port());
  const std::string closing = std::to_string(closes.port());
  const std::string cutting = std::to_string(cuts_short.port());
  struct case_ {
    std::string target;
    http::failure_phase phase;
    std::string cause;
  };
  const case_ cases[] = {
      {"https://127.0.0.1:" + nobody + "/moved", http::failure_phase::request,
       "connecting to the redirect target 127.0.0.1:" + nobody +
           ": tcp connect error: Connection refused"},
      {"https://127.0.0.1:" + closing + "/moved", http::failure_phase::request,
       "reading the response of the redirect target 127.0.0.1:" + closing +
           ": connection closed before message completed"},
      {"https://127.0.0.1:" + cutting + "/moved", http::failure_phase::body,
       "reading the body of the redirect target 127.0.0.1:" + cutting +
           ": error reading a body from connection: connection closed before message completed"},
  };
  for (const case_& c : cases) {
    test_server site(answer_every_request(http_response(302, "", {"Location: " + c.target})),
                     certificates().localhost);
    const auto r = fetch(local(site.port(), "/issues/2000"));
    ASSERT_FALSE(r) << c.target;
    EXPECT_EQ(r.error().phase, c.phase) << c.target;
    EXPECT_EQ(http::describe(r.error().cause), c.cause);
  }
}

TEST(http_redirect, location_that_cannot_be_followed_makes_the_3xx_final) {
  const std::string cases[] = {
      "/caf\xe9",          // not UTF-8
      "mailto:x@example.test",  // not an HTTP request target
      "http://",           // does not parse
      "ftp://localhost/",  // scheme not allowed
  };
  for (const std::string& location : cases) {
    test_server server(
        answer_every_request(http_response(302, "stay here", {"Location: " + location})),
        certificates().localhost);
    const auto r = fetch(local(server.port()));
    ASSERT_TRUE(r) << text_of(r);
    EXPECT_EQ(r->status, 302);
    EXPECT_EQ(r->body, "stay here") << location;
    EXPECT_EQ(server.requests().size(), 1u);
  }
  // Without a Location field the 3xx is final too.
  test_server bare(answer_every_request(http_response(301, "no location")),
                   certificates().localhost);
  const auto r = fetch(local(bare.port()));
  ASSERT_TRUE(r) << text_of(r);
  EXPECT_EQ(r->body, "no location");
}

TEST(http_redirect, a_utf8_location_is_followed_percent_encoded) {
  test_server server(
      [](peer& p) {
        while (auto head = p.read_head()) {
          if (head->starts_with("GET / ")) {
            p.write(http_response(302, "", {"Location: /caf\xC3\xA9/\xF0\x9F\x98\x80"}));
          } else {
            p.write(http_response(200, "followed"));
          }
        }
      },
      certificates().localhost);
  const auto r = fetch(local(server.port()));
  ASSERT_TRUE(r) << text_of(r);
  EXPECT_EQ(r->body, "followed");
  ASSERT_EQ(server.requests().size(), 2u);
  EXPECT_TRUE(server.requests()[1].starts_with("GET /caf%C3%A9/%F0%9F%98%80 HTTP/1.1\r\n"))
      << server.requests()[1];
}

TEST(http_redirect, https_to_http_sends_no_referer_and_a_fresh_host) {
  test_server plain(answer_every_request(http_response(200, "plain")));
  const std::string plain_port = std::to_string(plain.port());
  test_server secure(answer_every_request(http_response(
                         302, "", {"Location: http://127.0.0.1:" + plain_port + "/p"})),
                     certificates().localhost);
  const auto r = fetch(local(secure.port(), "/s"));
  ASSERT_TRUE(r) << text_of(r);
  EXPECT_EQ(r->body, "plain");
  ASSERT_EQ(plain.requests().size(), 1u);
  EXPECT_EQ(plain.requests()[0],
            "GET /p HTTP/1.1\r\naccept: */*\r\nhost: 127.0.0.1:" + plain_port + "\r\n\r\n");
}

TEST(http_redirect, a_reused_connection_that_closes_unanswered_is_replaced_once) {
  test_server server(
      [](peer& p) {
        if (p.index() == 0) {
          if (!p.read_head()) return;
          p.write(http_response(302, "", {"Location: /again"}));
          p.read_head();  // then close without an answer, as at an idle timeout
          return;
        }
        while (p.read_head()) p.write(http_response(200, "second connection"));
      },
      certificates().localhost);
  const auto r = fetch(local(server.port()));
  ASSERT_TRUE(r) << text_of(r);
  EXPECT_EQ(r->body, "second connection");
  EXPECT_EQ(server.connections(), 2u);
  EXPECT_EQ(server.requests().size(), 3u);
}

// A request too large for the socket buffers, to a peer that resets the
// connection (closing it with the request's first bytes read and the rest
// unread) while the client is still writing it.
TEST(http_request_write, a_reset_midway_fails_a_fresh_connection_and_replaces_a_reused_one) {
  const std::string path = "/" + std::string(test_support::more_than_socket_buffers_hold, 'a');
  test_server cut_off([](peer& p) { p.read_some(1); });
  const auto fresh = fetch("http://127.0.0.1:" + std::to_string(cut_off.port()) + path);
  ASSERT_FALSE(fresh);
  EXPECT_EQ(fresh.error().phase, http::failure_phase::request);
  EXPECT_TRUE(http::describe(fresh.error().cause).starts_with("error writing request: "))
      << http::describe(fresh.error().cause);

  // The redirect's request carries the first address as its Referer, so it
  // too is large: the reused connection is reset under it, and the request
  // goes again once on a fresh connection.
  const auto read_request = [](peer& p) {
    std::string request;
    while (!request.ends_with("\r\n\r\n")) {
      const std::string more = p.read_some(1);
      if (more.empty()) return false;
      request += more;
    }
    return true;
  };
  test_server server([&](peer& p) {
    // Else the buffer grows while the first request is read, to where the
    // second fits in it whole.
    p.fix_receive_buffer(64 << 10);
    if (!read_request(p)) return;
    if (p.index() == 0) {
      p.write(http_response(302, "", {"Location: /again"}));
      p.read_some(1);
      return;
    }
    p.write(http_response(200, "second connection"));
  });
  const auto reused = fetch("http://127.0.0.1:" + std::to_string(server.port()) + path);
  ASSERT_TRUE(reused) << text_of(reused);
  EXPECT_EQ(reused->body, "second connection");
  EXPECT_EQ(server.connections(), 2u);
}

TEST(http_framing, bodies_delimited_every_way) {
  const std::string body = "<html>" + std::string(100000, 'b') + "</html>";
  std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  for (std::size_t at = 0; at < body.size(); at += 30000) {
    const std::string piece = body.substr(at, 30000);
    char size[32];
    std::snprintf(size, sizeof size, "%zx;ext=1\r\n", piece.size());
    chunked += size + piece + "\r\n";
  }
  chunked += "0\r\nTrailer-Field: x\r\n\r\n";
  struct case_ {
    const char* name;
    std::string raw;
    std::string expected;
  };
  const case_ cases[] = {
      {"content-length", http_response(200, body), body},
      {"chunked", chunked, body},
      {"end of connection", "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n" + body, body},
      {"HTTP/1.0 end of connection", "HTTP/1.0 200 OK\r\n\r\n" + body, body},
      {"interim responses skipped",
       "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </s.css>\r\n\r\n" +
           http_response(200, "final"),
       "final"},
      {"empty body", http_response(200, ""), ""},
  };
  for (const case_& c : cases) {
    test_server server(once(c.raw), certificates().localhost);
    const auto r = fetch(local(server.port()));
    ASSERT_TRUE(r) << c.name << ": " << text_of(r);
    EXPECT_EQ(r->body, c.expected) << c.name;
  }
  // Over plain TCP the end of the connection ends the body.
  test_server plain(once("HTTP/1.1 200 OK\r\n\r\nplain body", false));
  const auto r = fetch("http://127.0.0.1:" + std::to_string(plain.port()) + "/");
  ASSERT_TRUE(r) << text_of(r);
  EXPECT_EQ(r->body, "plain body");
}

TEST(http_framing, bodies_cut_short_fail_as_body_errors) {
  struct case_ {
    const char* name;
    std::string raw;
    bool clean_close;
    std::string cause;
  };
  const case_ cases[] = {
      {"short content-length", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly this", true,
       "error reading a body from connection: connection closed before message completed"},
      {"chunked without its last chunk",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n", true,
       "error reading a body from connection: connection closed before message completed"},
      // RFC 9112 section 9.8: with neither length nor chunking, only a TLS
      // closure alert shows the body is whole.
      {"end of connection without close_notify", "HTTP/1.1 200 OK\r\n\r\nperhaps cut", false,
       "error reading a body from connection: connection closed without TLS close_notify"},
      {"short content-length without close_notify",
       "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly this", false,
       "error reading a body from connection: connection closed without TLS close_notify"},
  };
  for (const case_& c : cases) {
    test_server server(once(c.raw, c.clean_close), certificates().localhost);
    const auto r = fetch(local(server.port()));
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error().phase, http::failure_phase::body) << c.name;
    EXPECT_EQ(http::describe(r.error().cause), c.cause) << c.name;
  }
  test_server bad_chunk(once("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n"),
                        certificates().localhost);
  const auto r = fetch(local(bad_chunk.port()));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().phase, http::failure_phase::body);
  EXPECT_TRUE(http::describe(r.error().cause).starts_with("error reading a body from connection: "))
      << http::describe(r.error().cause);
}

std::string head_with(std::size_t fields, std::size_t value_size) {
  std::string raw = "HTTP/1.1 200 OK\r\n";
  for (std::size_t i = 0; i < fields; ++i) {
    raw += "x-f" + std::to_string(i) + ": " + std::string(value_size, 'v') + "\r\n";
  }
  return raw + "Content-Length: 2\r\n\r\nok";
}

TEST(http_head_limits, one_hundred_fields_and_417792_bytes) {
  struct case_ {
    const char* name;
    std::string raw;
    bool accepted;
  };
  const case_ cases[] = {
      {"99 fields and Content-Length", head_with(99, 10), true},
      {"101 fields", head_with(100, 10), false},
      {"a head just under the byte limit", head_with(50, 8000), true},
      {"a head over the byte limit", head_with(60, 8000), false},
  };
  for (const case_& c : cases) {
    test_server server(once(c.raw), certificates().localhost);
    const auto r = fetch(local(server.port()));
    if (c.accepted) {
      ASSERT_TRUE(r) << c.name << ": " << text_of(r);
      EXPECT_EQ(r->body, "ok");
    } else {
      ASSERT_FALSE(r) << c.name;
      EXPECT_EQ(r.error().phase, http::failure_phase::request);
      EXPECT_EQ(http::describe(r.error().cause), "message head is too large") << c.name;
    }
  }
}

TEST(http_head_failures, closed_or_malformed_before_the_head) {
  struct case_ {
    const char* name;
    std::string raw;
    std::string cause_start;
  };
  const case_ cases[] = {
      {"closed at once", "", "connection closed before message completed"},
      {"closed mid-head", "HTTP/1.1 200 OK\r\nContent-Len",
       "connection closed before message completed"},
      {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", "invalid HTTP response: "},
  };
  for (const case_& c : cases) {
    test_server server(once(c.raw), certificates().localhost);
    const auto r = fetch(local(server.port()));
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error().phase, http::failure_phase::request) << c.name;
    EXPECT_TRUE(http::describe(r.error().cause).starts_with(c.cause_start))
        << c.name << ": " << http::describe(r.error().cause);
    EXPECT_EQ(server.connections(), 1u) << "a fresh connection is never retried";
  }
}

}  // namespace
