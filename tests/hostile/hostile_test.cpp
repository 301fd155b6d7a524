// The page fetch against servers that misbehave: each fetch ends as the
// fetch's error table says, within its deadline, and leaves no thread or
// descriptor behind (the sanitizer build adds LeakSanitizer for memory).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "fetch_error_kind_printer.h"
#include "hostile_server.h"
#include "page_fetch/page_fetch_internal.h"
#include "process_counts.h"

namespace hostile {
// CTest names carry the parameter as gtest prints it: the scenario's name.
void PrintTo(const scenario& s, std::ostream* out) { *out << s.name; }
}  // namespace hostile

namespace {

using namespace std::chrono_literals;
using authorsift::fetch_error_kind;

// The deadline the slow scenarios outlast on purpose; the others get room
// for a loaded machine, and must still not come near it.
constexpr auto deadline = 1000ms;
constexpr auto roomy_deadline = 10000ms;

std::string address(bool tls, std::uint16_t port) {
  return std::string(tls ? "https" : "http") + "://hostile.test:" + std::to_string(port) +
         "/QORB/Ember-net/issues/2000";
}

class hostile_servers : public ::testing::TestWithParam<hostile::scenario> {
 protected:
  static void SetUpTestSuite() {
    // Whatever the environment says, no proxy between the test and its peer.
    ::setenv("NO_PROXY", "*", 1);
    // The first fetch makes the process-wide set-ups (OpenSSL, proxy
    // table); counting starts after it.
    test_support::test_server warm([](test_support::peer& p) {
      if (p.read_head()) p.write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    });
    ASSERT_EQ(authorsift::fetch_page_text(address(false, warm.port()),
                                          hostile::loopback_fetch_settings(roomy_deadline))
                  .value_or(""),
              "ok");
  }
};

TEST_P(hostile_servers, end_as_the_table_says) {
  const hostile::scenario& s = GetParam();
  test_support::test_server peer(s.serve);
  const std::size_t fds_before = test_support::open_descriptors();
  const std::size_t threads_before = test_support::threads();

  const std::string requested = address(s.tls, peer.port());
  const bool slow = std::string_view(s.cause) == "operation timed out";
  const auto started = std::chrono::steady_clock::now();
  const auto result = authorsift::fetch_page_text(
      requested, hostile::loopback_fetch_settings(slow ? deadline : roomy_deadline));
  const auto took = std::chrono::steady_clock::now() - started;

  // Nothing waits past its deadline by more than a little scheduling slack;
  // a fault that is not a time-out shows long before the roomy deadline.
  EXPECT_LT(took, slow ? deadline + 1500ms : roomy_deadline / 2);
  switch (s.expected) {
    case hostile::outcome::page_text:
      ASSERT_TRUE(result.has_value()) << describe(result.error());
      EXPECT_EQ(*result, s.text);
      break;
    case hostile::outcome::request_error:
    case hostile::outcome::body_error:
    case hostile::outcome::decode_error: {
      ASSERT_FALSE(result.has_value()) << "page text: " << *result;
      const fetch_error_kind want =
          s.expected == hostile::outcome::request_error ? fetch_error_kind::request_error
          : s.expected == hostile::outcome::body_error  ? fetch_error_kind::body_error
                                                        : fetch_error_kind::decode_error;
      EXPECT_EQ(result.error().kind, want) << describe(result.error());
      // Only a request error names the address, and then the one requested.
      if (want == fetch_error_kind::request_error) {
        EXPECT_EQ(result.error().address.value_or(""), requested);
      } else {
        EXPECT_FALSE(result.error().address.has_value()) << describe(result.error());
      }
      ASSERT_TRUE(result.error().cause.has_value());
      const auto* cause = std::get_if<http::error>(&*result.error().cause);
      ASSERT_NE(cause, nullptr) << describe(result.error());
      EXPECT_NE(cause->text().find(s.cause), std::string::npos) << describe(result.error());
      if (slow) {
        EXPECT_GE(took, deadline);
      }
      break;
    }
  }

  // The client is gone: the server sees the connection close, and the
  // process holds what it held before the fetch.
  EXPECT_TRUE(peer.wait_idle(5s));
  EXPECT_EQ(test_support::open_descriptors(), fds_before);
  EXPECT_EQ(test_support::threads(), threads_before);
}

std::string test_name(const ::testing::TestParamInfo<hostile::scenario>& info) {
  std::string name;
  for (const char c : std::string_view(info.param.name)) {
    name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(page_fetch, hostile_servers,
                         ::testing::ValuesIn(hostile::scenarios(deadline)), test_name);

}  // namespace
