// Many fetches in one process against the misbehaving servers, each
// scenario in turn: resident memory and the descriptor and thread counts
// must stay flat. Prints a sample every 1000 fetches.
//
// usage: hostile_soak [FETCHES] [DEADLINE_MS]   (defaults 10000 and 50)
// Exit status 1 when an outcome was wrong or the process grew.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "hostile_server.h"
#include "page_fetch/page_fetch_internal.h"
#include "process_counts.h"

namespace {

bool outcome_matches(const hostile::scenario& s,
                     const std::expected<std::string, authorsift::fetch_error>& result) {
  using authorsift::fetch_error_kind;
  switch (s.expected) {
    case hostile::outcome::page_text: return result && *result == s.text;
    case hostile::outcome::request_error:
      return !result && result.error().kind == fetch_error_kind::request_error;
    case hostile::outcome::body_error:
      return !result && result.error().kind == fetch_error_kind::body_error;
    case hostile::outcome::decode_error:
      return !result && result.error().kind == fetch_error_kind::decode_error;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const long fetches = argc > 1 ? std::atol(argv[1]) : 10000;
  const std::chrono::milliseconds deadline(argc > 2 ? std::atol(argv[2]) : 50);
  ::setenv("NO_PROXY", "*", 1);

  std::vector<hostile::scenario> mix = hostile::scenarios(deadline);
  // An ordinary page among them: 300 KB of markup with Content-Length.
  const std::string page = "<!DOCTYPE html><p>" + std::string(300 * 1024, 'x') + "</p>";
  mix.push_back(
      {"ordinary page",
       false,
       [&page](test_support::peer& p) {
         if (!p.read_head()) return;
         p.write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                 std::to_string(page.size()) + "\r\n\r\n" + page);
       },
       hostile::outcome::page_text,
       {},
       page});
  std::vector<std::unique_ptr<test_support::test_server>> servers;
  for (const hostile::scenario& s : mix)
    servers.push_back(std::make_unique<test_support::test_server>(s.serve));

  authorsift::fetch_test_settings settings = hostile::loopback_fetch_settings(deadline);

  std::printf("%8s %10s %6s %8s %8s\n", "fetches", "rss_kib", "fds", "threads", "wrong");
  long wrong = 0;
  std::size_t base_rss = 0, base_fds = 0, base_threads = 0, peak_rss = 0;
  const long warm_up = std::min<long>(500, fetches / 10);
  const auto started = std::chrono::steady_clock::now();
  for (long i = 1; i <= fetches; ++i) {
    const std::size_t k = static_cast<std::size_t>(i) % mix.size();
    const hostile::scenario& s = mix[k];
    const std::string address = std::string(s.tls ? "https" : "http") +
                                "://hostile.test:" + std::to_string(servers[k]->port()) +
                                "/QORB/Ember-net/issues/" + std::to_string(2000 + i % 956);
    // Only the scenarios that outlast the deadline on purpose get the short
    // one; the rest have room for a loaded machine.
    settings.timeout =
        s.cause == "operation timed out" ? deadline : std::chrono::milliseconds(10000);
    const auto result = authorsift::fetch_page_text(address, settings);
    if (!outcome_matches(s, result)) {
      ++wrong;
      std::fprintf(stderr, "fetch %ld (%s): %s\n", i, s.name,
                   result ? "page text" : describe(result.error()).c_str());
    }
    servers[k]->wait_idle(std::chrono::seconds(5));
    if (i == warm_up || i % 1000 == 0 || i == fetches) {
      const std::size_t rss = hostile::resident_kib();
      const std::size_t fds = test_support::open_descriptors();
      const std::size_t tasks = test_support::threads();
      if (i == warm_up) {
        base_rss = rss;
        base_fds = fds;
        base_threads = tasks;
      }
      if (i >= warm_up) peak_rss = std::max(peak_rss, rss);
      std::printf("%8ld %10zu %6zu %8zu %8ld\n", i, rss, fds, tasks, wrong);
      std::fflush(stdout);
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const std::size_t end_fds = test_support::open_descriptors();
  const std::size_t end_threads = test_support::threads();
  std::printf(
      "%ld fetches in %.1f s; after warm-up: rss %zu -> peak %zu KiB, fds %zu -> %zu, "
      "threads %zu -> %zu; %ld wrong outcomes\n",
      fetches, seconds, base_rss, peak_rss, base_fds, end_fds, base_threads, end_threads, wrong);
  // Flat: descriptors and threads exactly; memory within allocator slack.
  const bool grew = end_fds != base_fds || end_threads != base_threads ||
                    peak_rss > base_rss + std::max<std::size_t>(base_rss / 5, 16 * 1024);
  return wrong == 0 && !grew ? 0 : 1;
}
