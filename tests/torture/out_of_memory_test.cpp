// Memory, descriptors and threads running out, in process: the allocator of
// fail_alloc.cpp is linked into this test and armed by it. Each phase of the
// page fetch and the judgement ends with its own error and the cause "out of
// memory"; every library, failing each of its allocations in turn, either
// gives its result or reports the failure, and leaves nothing behind.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>

#include "encoding/encoding.h"
#include "fail_alloc.h"
#include "fetch_error_kind_printer.h"
#include "hostile_server.h"
#include "html/html.h"
#include "page_fetch/page_fetch_internal.h"
#include "process_counts.h"
#include "selectors/selectors.h"
#include "url/url.h"
#include "watched_name_match/watched_name_match.h"

namespace {

using namespace std::chrono_literals;
using authorsift::fetch_error_kind;

constexpr bool from_on = true;

// Disarms at the end of the scope, whatever a test's assertion does.
struct armed {
  armed(std::uint64_t nth, bool persistent = false, std::size_t min_size = 0) {
    fail_alloc_arm(nth, persistent ? 1 : 0, min_size);
  }
  ~armed() { fail_alloc_disarm(); }
};

authorsift::fetch_test_settings settings() { return hostile::loopback_fetch_settings(10s); }

std::string address(std::uint16_t port) {
  return "http://oom.test:" + std::to_string(port) + "/QORB/Ember-net/issues/2000";
}

// A server answering every request with `response`, its own allocations
// never failing.
test_support::test_server answering(std::string response) {
  return test_support::test_server([response = std::move(response)](test_support::peer& p) {
    fail_alloc_exempt_this_thread();
    if (p.read_head()) p.write(response);
  });
}

const std::string legacy_text = [] {
  std::string text = "<!DOCTYPE html><title>Caf\xE9</title><p>";
  while (text.size() < 200 * 1024) text += "na\xEFve r\xE9sum\xE9 \x93quoted\x94 ";
  return text;
}();
std::string legacy_response() {
  return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=windows-1252\r\nContent-Length: " +
         std::to_string(legacy_text.size()) + "\r\n\r\n" + legacy_text;
}

class out_of_memory : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::setenv("NO_PROXY", "*", 1);
    // Plain http only: a trust store of one certificate keeps each client's
    // set-up to a few thousand allocations instead of a system bundle's
    // two hundred thousand.
    ::setenv("SSL_CERT_FILE", "/etc/ssl/certs/ISRG_Root_X1.pem", 1);
    // The process-wide set-ups (OpenSSL, proxy table) before any counting.
    auto warm = answering("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    ASSERT_EQ(authorsift::fetch_page_text(address(warm.port()), settings()).value_or(""), "ok");
  }
};

// Each phase, with allocations from a size on failing that only that phase
// makes: the head's read buffer past 128 KiB, the body past 1 MiB, the
// decoder's output for a 200 KiB legacy page.
TEST_F(out_of_memory, each_phase_is_its_own_error_with_the_cause_in_words) {
  struct phase {
    const char* name;
    std::string response;
    std::size_t min_size;
    fetch_error_kind kind;
  };
  const std::string long_field(300 * 1024, 'x');
  const phase phases[] = {
      {"head", "HTTP/1.1 200 OK\r\nX-Long: " + long_field + "\r\n\r\n", 128 * 1024,
       fetch_error_kind::request_error},
      // 8 GiB announced; the body grows until it cannot.
      {"body", "HTTP/1.1 200 OK\r\nContent-Length: 8589934592\r\n\r\n" + std::string(4 << 20, 'a'),
       1 << 20, fetch_error_kind::body_error},
      {"decode", legacy_response(), 256 * 1024, fetch_error_kind::decode_error},
  };
  for (const phase& p : phases) {
    SCOPED_TRACE(p.name);
    auto peer = answering(p.response);
    const std::size_t fds = test_support::open_descriptors(), threads = test_support::threads();
    std::expected<std::string, authorsift::fetch_error> result;
    {
      armed failing(1, from_on, p.min_size);
      result = authorsift::fetch_page_text(address(peer.port()), settings());
    }
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, p.kind) << describe(result.error());
    EXPECT_NE(describe(result.error()).find("out of memory"), std::string::npos)
        << describe(result.error());
    EXPECT_EQ(result.error().address.has_value(), p.kind == fetch_error_kind::request_error);
    EXPECT_TRUE(peer.wait_idle(5s));
    EXPECT_EQ(test_support::open_descriptors(), fds);
    EXPECT_EQ(test_support::threads(), threads);
  }
}

// The whole fetch failing each allocation in turn is the torture's work
// (scripts/torture), one process per allocation: OpenSSL keeps state of
// its own for the process (its store loaders among it) that a failed
// allocation can leave unusable, and later fetches in the same process then
// crash inside OpenSSL. The program ends at its first failure; one process
// per failure is what it meets.

// The judgement (parse, selector, selection, inner HTML) failing each of its
// allocations in turn: the finding or "out of memory", never anything else.
TEST(out_of_memory_judgement, every_allocation_fails_in_turn) {
  struct lines final : authorsift::finding_writer {
    int written = 0;
    std::expected<void, std::string> write_finding_line(std::int32_t) override {
      ++written;
      return {};
    }
  };
  std::string page = "<!DOCTYPE html><body>";
  for (int i = 0; i < 30; ++i) {
    page += "<section><div><div><img><span>x</span><h3><div><strong><a href=/u>";
    page += i == 17 ? "ZEVO" : "m&#x69;ra";
    page +=
        "</a></strong> <b><i>on</b> 3 May</i></div></h3></div><p>text<table><td>cell</table></div>"
        "</section>";
  }
  lines ok;
  ASSERT_TRUE(authorsift::judge_page(2000, page, ok).has_value());
  ASSERT_EQ(ok.written, 1);
  const std::uint64_t before = fail_alloc_count();
  ASSERT_TRUE(authorsift::judge_page(2000, page, ok).has_value());
  const std::uint64_t count = fail_alloc_count() - before;
  for (std::uint64_t n = 1; n <= count; ++n) {
    const std::int64_t live_before = fail_alloc_live_blocks();
    lines out;
    std::expected<void, std::string> judged;
    std::string text = page;
    {
      armed failing(n);
      judged = authorsift::judge_page(2000, std::move(text), out);
    }
    // The page, its tree and all else of it are gone; the error's words
    // ("out of memory") fit the string's own room.
    ASSERT_EQ(fail_alloc_live_blocks(), live_before) << "N=" << n << ": blocks leaked";
    if (judged) {
      ASSERT_EQ(out.written, 1) << "N=" << n;
    } else {
      ASSERT_EQ(judged.error(), "out of memory") << "N=" << n;
      ASSERT_EQ(out.written, 0) << "N=" << n;
    }
  }
}

// Each library on its own, every allocation failing in turn: a result equal
// to the one with memory, or the library's report of the failure
// (std::bad_alloc where it returns plain values, an error value where it
// returns errors).
template <class Run, class Same>
void every_allocation(const char* what, Run run, Same same) {
  SCOPED_TRACE(what);
  const auto reference = run();
  const std::uint64_t before = fail_alloc_count();
  (void)run();
  const std::uint64_t count = fail_alloc_count() - before;
  ASSERT_GT(count, 0u);
  for (std::uint64_t n = 1; n <= count; ++n) {
    const std::int64_t live_before = fail_alloc_live_blocks();
    try {
      armed failing(n);
      const auto result = run();
      fail_alloc_disarm();
      ASSERT_TRUE(same(result, reference)) << "N=" << n;
    } catch (const std::bad_alloc&) {
    }
    // Whatever the failure, the call released all it had taken.
    ASSERT_EQ(fail_alloc_live_blocks(), live_before) << "N=" << n << ": blocks leaked";
  }
}

TEST(out_of_memory_libraries, every_allocation_fails_in_turn) {
  const std::string markup =
      "<!DOCTYPE html><table><tr><td><b><i><u>x</table><template><svg><foreignObject>"
      "<p>y</foreignObject></svg></template><select><option>o<selectedcontent></select>"
      "<a><a><a><a>z</a></a></a></a><b><b><b><b>w</b></b></b></b>&amp;&notin;&#x1F600;";
  every_allocation(
      "html::parse_document",
      [&] {
        auto doc = html::parse_document(markup);
        return doc ? html::debug_dump(*doc)
                   : std::string("error: ") + std::string(html::describe(doc.error()));
      },
      [](const std::string& got, const std::string& want) {
        return got == want || got == "error: out of memory";
      });
  every_allocation(
      "selectors::parse and select",
      [&] {
        auto doc = html::parse_document(markup);
        auto list = selectors::parse(authorsift::name_link_selector);
        if (!doc || !list) return std::size_t{9999};  // reported: out of memory
        return selectors::select(*list, *doc).size();
      },
      [](std::size_t got, std::size_t want) { return got == want || got == 9999; });
  every_allocation(
      "html::inner_html",
      [&] {
        auto doc = html::parse_document(markup);
        return doc ? html::inner_html(*doc, 1) : std::string("error");
      },
      [](const std::string& got, const std::string& want) {
        return got == want || got == "error";
      });
  const std::string shift_jis = "\x82\xA0\x82\xA2 ascii \x83\x65\x83\x58\x83\x67 \xFF";
  for (auto e : {encoding::encoding::shift_jis, encoding::encoding::windows_1252,
                 encoding::encoding::utf_16le, encoding::encoding::utf_8}) {
    every_allocation(
        "encoding::decode", [&] { return encoding::decode(shift_jis, e); },
        [](const std::string& got, const std::string& want) { return got == want; });
  }
  every_allocation(
      "url::parse",
      [] {
        url::url_record base = *url::parse("https://github.com/QORB/Ember-net/issues/2000");
        auto u = url::parse("../pull/7?q=%41#frag", &base);
        return u ? u->href() : std::string("failure");
      },
      [](const std::string& got, const std::string& want) { return got == want; });
}

// The resolver's thread: what it throws comes back to the caller as the
// request's error, and a thread that cannot be started is one too.
TEST_F(out_of_memory, the_resolver_thread_carries_its_failure_back) {
  auto peer = answering("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  const std::size_t fds = test_support::open_descriptors(), threads = test_support::threads();
  auto s = settings();
  s.resolver = [](const std::string&, std::uint16_t) -> http::resolve_result {
    throw std::bad_alloc();
  };
  auto thrown = authorsift::fetch_page_text(address(peer.port()), s);
  ASSERT_FALSE(thrown.has_value());
  EXPECT_EQ(describe(thrown.error()),
            "error sending request for url (" + address(peer.port()) + "): out of memory");

  fail_thread_arm(1);
  auto unstarted = authorsift::fetch_page_text(address(peer.port()), settings());
  fail_thread_arm(0);
  ASSERT_FALSE(unstarted.has_value());
  EXPECT_EQ(unstarted.error().kind, fetch_error_kind::request_error);
  EXPECT_NE(describe(unstarted.error())
                .find("cannot start the resolver thread: Resource temporarily unavailable"),
            std::string::npos)
      << describe(unstarted.error());
  EXPECT_EQ(test_support::open_descriptors(), fds);
  EXPECT_EQ(test_support::threads(), threads);
}

// Descriptors: with none to spare, the client cannot be built (its event
// loop needs two) or the socket cannot be had; the error carries the
// system's message and nothing is left open.
TEST_F(out_of_memory, descriptors_running_out_are_builder_or_request_errors) {
  auto peer = answering("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  const std::size_t fds = test_support::open_descriptors(), threads = test_support::threads();
  std::vector<std::string> seen;
  auto quick = settings();
  // This test's server shares the limit: once the client has its socket,
  // the server may have none to accept with, and the fetch waits. That
  // wait is the server's; the client's own failures come before it.
  quick.timeout = 1s;
  for (rlim_t spare = 0; spare < 8; ++spare) {
    // Descriptors are handed out lowest first: past the highest open one
    // there are `spare` left.
    rlimit low = saved;
    low.rlim_cur = static_cast<rlim_t>(fds) + spare;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    auto result = authorsift::fetch_page_text(address(peer.port()), quick);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    if (result) {
      EXPECT_EQ(*result, "ok");
      break;
    }
    const std::string why = describe(result.error());
    if (why.ends_with("operation timed out")) break;
    seen.push_back(why);
    EXPECT_TRUE(result.error().kind == fetch_error_kind::builder_error ||
                result.error().kind == fetch_error_kind::request_error)
        << why;
    EXPECT_NE(why.find("Too many open files"), std::string::npos) << why;
    EXPECT_EQ(test_support::open_descriptors(), fds) << why;
    EXPECT_EQ(test_support::threads(), threads) << why;
  }
  EXPECT_FALSE(seen.empty());
}

}  // namespace
