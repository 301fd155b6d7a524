// fetch_page_text as the scan driver sees it: page text or a fetch_error
// whose kind, address and causes say what went wrong.
#include <gtest/gtest.h>

#include <cstdlib>

#include "page_fetch/page_fetch_internal.h"
#include "shared_pki.h"
#include "test_server.h"

namespace {

using namespace std::chrono_literals;
using authorsift::fetch_error;
using authorsift::fetch_error_kind;
using test_support::http_response;
using test_support::peer;
using test_support::test_server;

// The proxy table is built once, at the first fetch: none of these tests
// may go through a proxy the environment happens to name.
const bool no_proxies = [] {
  for (const char* name : {"HTTP_PROXY", "http_proxy", "HTTPS_PROXY", "https_proxy", "ALL_PROXY",
                           "all_proxy", "NO_PROXY", "no_proxy"}) {
    ::unsetenv(name);
  }
  // The trust store probe runs at the first fetch too: the test CA is in
  // place before it.
  test_support::certificates();
  return true;
}();

std::string address_of(const test_server& server, const std::string& path = "/issues/2000") {
  return "https://localhost:" + std::to_string(server.port()) + path;
}

std::expected<std::string, fetch_error> fetch(const std::string& address,
                                              std::chrono::milliseconds timeout = 30s) {
  test_support::certificates();
  return authorsift::fetch_page_text(address, authorsift::fetch_test_settings{timeout, {}});
}

std::string description(const std::expected<std::string, fetch_error>& r) {
  return r ? "page text: " + *r : describe(r.error());
}

TEST(page_fetch_fetch_error, description_is_kind_address_then_causes) {
  const fetch_error plain{fetch_error_kind::body_error, std::nullopt, std::nullopt};
  EXPECT_EQ(describe(plain), "request or response body error");
  const fetch_error full{
      fetch_error_kind::request_error, "https://h/x",
      http::error(http::error_code::tcp_connect_error, http::error("Connection refused"))};
  EXPECT_EQ(describe(full),
            "error sending request for url (https://h/x): tcp connect error: Connection refused");
  EXPECT_EQ(authorsift::kind_text(fetch_error_kind::builder_error), "builder error");
  EXPECT_EQ(authorsift::kind_text(fetch_error_kind::redirect_error), "error following redirect");
  EXPECT_EQ(authorsift::kind_text(fetch_error_kind::decode_error), "error decoding response body");
}

TEST(page_fetch_builder_error, unparsable_or_not_http) {
  const auto unparsable = authorsift::fetch_page_text("not a url");
  ASSERT_FALSE(unparsable);
  EXPECT_EQ(unparsable.error().kind, fetch_error_kind::builder_error);
  EXPECT_FALSE(unparsable.error().address);
  // The URL parser's failure is kept as its value; its words are made when
  // the error is described.
  ASSERT_TRUE(unparsable.error().cause);
  const auto* why = std::get_if<url::validation_error>(&*unparsable.error().cause);
  ASSERT_NE(why, nullptr) << describe(unparsable.error());
  EXPECT_EQ(*why, url::validation_error::missing_scheme_non_relative_url);
  EXPECT_EQ(describe(unparsable.error()), "builder error: missing-scheme-non-relative-URL");

  for (const std::string address : {"mailto:someone@example.test", "file:///etc/hosts",
                                    "ftp://example.test/", "wss://example.test/"}) {
    const auto r = authorsift::fetch_page_text(address);
    ASSERT_FALSE(r) << address;
    EXPECT_EQ(describe(r.error()),
              "builder error for url (" + address + "): URL scheme is not allowed");
  }
}

TEST(page_fetch_page_text, any_status_decoded_by_its_charset) {
  for (const int status : {200, 404, 500}) {
    test_server server(
        [status](peer& p) {
          if (!p.read_head()) return;
          p.write(http_response(status, "<p>caf\xe9</p>",
                                {"Content-Type: text/html; charset=windows-1252"}));
        },
        test_support::certificates().localhost);
    const auto r = fetch(address_of(server));
    ASSERT_TRUE(r) << description(r);
    EXPECT_EQ(*r, "<p>caf\xc3\xa9</p>") << status;
  }
}

TEST(page_fetch_failures, kinds_and_where_the_address_is_attached) {
  struct case_ {
    const char* name;
    test_server::handler handler;
    std::string expected;  // with {} for the requested address
  };
  const std::string nobody = std::to_string(test_support::free_loopback_port());
  const case_ cases[] = {
      {"late head",
       [](peer& p) {
         if (p.read_head()) p.pause(3s);
       },
       "error sending request for url ({}): operation timed out"},
      {"late body",
       [](peer& p) {
         if (!p.read_head()) return;
         p.write("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc");
         p.pause(3s);
       },
       "error decoding response body: operation timed out"},
      {"short body",
       [](peer& p) {
         if (!p.read_head()) return;
         p.write("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc");
         p.close_notify();
       },
       "request or response body error: error reading a body from connection: "
       "connection closed before message completed"},
      {"endless redirects",
       [](peer& p) {
         while (p.read_head()) p.write(http_response(302, "", {"Location: /elsewhere"}));
       },
       "error following redirect for url ({}): too many redirects"},
      // The address stays the one requested; the cause names the target.
      {"redirect to a port nobody listens on",
       [nobody](peer& p) {
         if (!p.read_head()) return;
         p.write(http_response(302, "", {"Location: https://127.0.0.1:" + nobody + "/moved"}));
       },
       "error sending request for url ({}): connecting to the redirect target 127.0.0.1:" + nobody +
           ": tcp connect error: Connection refused"},
      {"oversized head",
       [](peer& p) {
         if (!p.read_head()) return;
         p.write("HTTP/1.1 200 OK\r\nx: " + std::string(500000, 'x') + "\r\n\r\n");
       },
       "error sending request for url ({}): message head is too large"},
  };
  for (const case_& c : cases) {
    test_server server(c.handler, test_support::certificates().localhost);
    const std::string address = address_of(server);
    const auto r = fetch(address, 700ms);
    ASSERT_FALSE(r) << c.name;
    std::string expected = c.expected;
    if (const auto at = expected.find("{}"); at != std::string::npos) {
      expected.replace(at, 2, address);
    }
    EXPECT_EQ(describe(r.error()), expected) << c.name;
  }
}

TEST(page_fetch_failures, untrusted_certificate_is_a_request_error_for_the_address) {
  test_server server(
      [](peer& p) {
        if (p.read_head()) p.write(http_response(200, "must not be read"));
      },
      test_support::certificates().untrusted);
  const std::string address = address_of(server);
  const auto r = fetch(address);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, fetch_error_kind::request_error);
  EXPECT_EQ(r.error().address, address);
  EXPECT_TRUE(describe(r.error()).starts_with(
      "error sending request for url (" + address + "): securing the connection to the site " +
      "localhost:" + std::to_string(server.port()) + ": tls handshake failed: "))
      << describe(r.error());
}

}  // namespace
