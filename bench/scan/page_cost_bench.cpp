// page_cost_bench [benchmark flags]
// One page of the scan, step by step, in CPU time of this process (a local
// nginx serves the pages; its own CPU is not counted):
//   trust_store_load the process's one load of the trust store, with what
//                    the scan kit gives (one CA file), a system-sized bundle,
//                    and a hashed directory only
//   client_setup     build and release a client's TLS context (sharing the
//                    loaded store) and event loop
//   fetch_small      a whole fetch of a tiny page: set-up, TCP, handshake,
//                    request, head; minus client_setup this is the handshake
//   fetch_page       a whole fetch of a ~250 KB issue page; minus fetch_small
//                    this is the transfer
//   decode, parse, judge: decode_response_text, the document parse, and the
//                    selection with the inner HTML of each selected link
// with the floors before and after them, `openssl s_time -new -verify`
// against the same server under GNU time, which verifies the server's
// certificate against the same CA as the fetches do: CPU per fresh
// handshake, and per fresh handshake with a GET of the page (-www); and last
// the page's breakdown beside the floors' means, all from this one run.
#include <benchmark/benchmark.h>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ssl/context.hpp>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "bench_page.h"
#include "html/html.h"
#include "http/http_internal.h"
#include "http/tls_setup.h"
#include "nginx_peer.h"
#include "response_text/response_text.h"
#include "selectors/selectors.h"
#include "shared_pki.h"
#include "url/url.h"
#include "watched_name_match/watched_name_match.h"

namespace {

using clock_type = std::chrono::steady_clock;

std::uint16_t nginx_port = 0;
std::string page_text;
std::string test_ca_file;
constexpr const char* system_bundle = "/etc/ssl/certs/ca-certificates.crt";
constexpr const char* system_directory = "/etc/ssl/certs";

// SSL_CERT_FILE and SSL_CERT_DIR for the length of one benchmark.
class trust_store_environment {
 public:
  trust_store_environment(const char* file, const char* dir) {
    save("SSL_CERT_FILE", file_);
    save("SSL_CERT_DIR", dir_);
    set("SSL_CERT_FILE", file);
    set("SSL_CERT_DIR", dir);
  }
  ~trust_store_environment() {
    set("SSL_CERT_FILE", file_ ? file_->c_str() : nullptr);
    set("SSL_CERT_DIR", dir_ ? dir_->c_str() : nullptr);
  }

 private:
  static void save(const char* name, std::optional<std::string>& into) {
    if (const char* v = std::getenv(name)) into = v;
  }
  static void set(const char* name, const char* value) {
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  std::optional<std::string> file_, dir_;
};

// One load of the trust store that the default verify paths name, released
// at once: what the first http::get of a process pays before its context.
std::expected<void, http::error> load_and_release_default_trust_store() {
  auto store = http::detail::load_default_trust_store();
  if (!store) return std::unexpected(std::move(store.error()));
  return {};
}

// A client's TLS set-up, made and released as http::get makes and releases
// it: a fresh context on the process's trust store, and the event loop the
// client drives.
std::expected<void, http::error> make_and_release_client_setup() {
  auto context = http::detail::make_tls_context();
  if (!context) return std::unexpected(std::move(context.error()));
  boost::asio::io_context io{1};
  boost::asio::ssl::context tls(context->release());
  return {};
}

// What the first http::get of a process loads once, before its context.
void trust_store_load(benchmark::State& state, const char* file, const char* dir) {
  trust_store_environment env(file, dir);
  for (auto _ : state) {
    if (auto loaded = load_and_release_default_trust_store(); !loaded) {
      state.SkipWithError(http::describe(loaded.error()).c_str());
      return;
    }
  }
}
void bm_trust_store_load_kit_ca(benchmark::State& state) {
  trust_store_load(state, test_ca_file.c_str(), nullptr);
}
void bm_trust_store_load_system_bundle(benchmark::State& state) {
  trust_store_load(state, system_bundle, nullptr);
}
void bm_trust_store_load_system_directory(benchmark::State& state) {
  trust_store_load(state, "/nonexistent/cert.pem", system_directory);
}

// What http::get builds before its first connection and releases after its
// last: the TLS context (on the process's store) and the event loop.
void bm_client_setup(benchmark::State& state) {
  for (auto _ : state) {
    if (auto made = make_and_release_client_setup(); !made) {
      state.SkipWithError(http::describe(made.error()).c_str());
      return;
    }
  }
}

void fetch(benchmark::State& state, const std::string& path) {
  const auto address = url::parse("https://127.0.0.1:" + std::to_string(nginx_port) + path);
  trust_store_environment env(test_ca_file.c_str(), nullptr);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto r = http::get(*address);
    if (!r) {
      state.SkipWithError(http::describe(r.error().cause).c_str());
      return;
    }
    bytes += r->body.size();
    benchmark::DoNotOptimize(r->body.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
void bm_fetch_small(benchmark::State& state) { fetch(state, "/none"); }
void bm_fetch_page(benchmark::State& state) { fetch(state, "/page.html"); }

// The body is handed over for good, so each iteration decodes a fresh copy;
// only the decoding itself is timed.
void bm_decode(benchmark::State& state) {
  for (auto _ : state) {
    std::string body = page_text;
    const auto t0 = clock_type::now();
    std::string text =
        authorsift::decode_response_text("text/html; charset=utf-8", std::move(body));
    const auto t1 = clock_type::now();
    benchmark::DoNotOptimize(text.data());
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page_text.size()));
}

void bm_parse(benchmark::State& state) {
  for (auto _ : state) {
    auto doc = html::parse_document(page_text, {.scripting = true});
    benchmark::DoNotOptimize(doc->size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page_text.size()));
}

void bm_judge(benchmark::State& state) {
  const auto doc = html::parse_document(page_text, {.scripting = true});
  for (auto _ : state) {
    const auto selector = selectors::parse(authorsift::name_link_selector);
    std::size_t kept = 0;
    for (html::node_id link : selectors::select(*selector, *doc))
      kept += html::inner_html(*doc, link) == authorsift::watched_name;
    benchmark::DoNotOptimize(kept);
  }
}

// The console's report, with each benchmark's time per iteration kept for
// the breakdown: CPU time, or for bm_decode the manual time it measures.
class breakdown_reporter final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const double per_iteration = run.run_name.function_name == "bm_decode"
                                       ? run.GetAdjustedRealTime()
                                       : run.GetAdjustedCPUTime();
      us_[run.run_name.function_name].push_back(per_iteration * 1e6 /
                                                benchmark::GetTimeUnitMultiplier(run.time_unit));
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The median over repetitions, in microseconds; none when it did not run.
  std::optional<double> us(const std::string& name) const {
    const auto it = us_.find(name);
    if (it == us_.end() || it->second.empty()) return std::nullopt;
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }

 private:
  std::map<std::string, std::vector<double>> us_;
};

// `openssl s_time -new -verify` against the server for three seconds, with
// `extra` options: the client's CPU per connection under GNU time, each
// connection a fresh TCP connection and full handshake whose certificate is
// verified against the test CA, as the fetches verify it.
std::optional<double> s_time_floor_us(const std::string& extra) {
  const std::string command =
      "/usr/bin/time -f 'floor_cpu_seconds %U %S' openssl s_time -connect "
      "127.0.0.1:" +
      std::to_string(nginx_port) + " -new -verify 9 -CAfile " + test_ca_file + " -time 3" + extra +
      " 2>&1";
  std::cout << "\n$ " << command << "\n";
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return std::nullopt;
  char line[512];
  long connections = 0;
  double user = -1, sys = -1;
  bool verify_failed = false;
  while (std::fgets(line, sizeof line, p)) {
    if (line[0] == '*') continue;  // a progress star per connection
    std::cout << line;
    long n = 0;
    double seconds = 0;
    if (std::sscanf(line, "%ld connections in %lf real seconds", &n, &seconds) == 2)
      connections = n;
    std::sscanf(line, "floor_cpu_seconds %lf %lf", &user, &sys);
    if (std::string_view(line).starts_with("verify error")) verify_failed = true;
  }
  ::pclose(p);
  if (verify_failed) {
    std::cout << "page_cost_bench: s_time could not verify the server; no floor\n";
    return std::nullopt;
  }
  if (connections <= 0 || user < 0) return std::nullopt;
  return 1e6 * (user + sys) / static_cast<double>(connections);
}

// One page's CPU, step by step, beside the floors.
void print_breakdown(const breakdown_reporter& r, std::optional<double> handshake_floor,
                     std::optional<double> get_floor) {
  const auto setup = r.us("bm_client_setup");
  const auto small = r.us("bm_fetch_small");
  const auto page = r.us("bm_fetch_page");
  const auto show = [](const char* what, std::optional<double> us, const char* how) {
    if (us)
      std::printf("  %-10s %7.0f us  %s\n", what, *us, how);
    else
      std::printf("  %-10s %7s     %s\n", what, "-", how);
  };
  const auto minus = [](std::optional<double> a, std::optional<double> b) -> std::optional<double> {
    if (!a || !b) return std::nullopt;
    return *a - *b;
  };
  std::printf("\none page, CPU of this process (medians of this run):\n");
  show("set-up", setup, "bm_client_setup: TLS context and event loop");
  show("handshake", minus(small, setup), "bm_fetch_small - bm_client_setup");
  show("transfer", minus(page, small), "bm_fetch_page - bm_fetch_small");
  show("decode", r.us("bm_decode"), "bm_decode");
  show("parse", r.us("bm_parse"), "bm_parse");
  show("judge", r.us("bm_judge"), "bm_judge");
  std::printf(
      "floors, openssl s_time -new -verify, CPU per connection (mean of before and after):\n");
  show("handshake", handshake_floor, "fresh TCP connection and verified full handshake");
  show("+ GET", get_floor, "the same with a GET of the page (-www)");
  std::printf("beyond the floors:\n");
  show("small", minus(small, handshake_floor), "bm_fetch_small - handshake floor");
  show("page", minus(page, get_floor), "bm_fetch_page - handshake + GET floor");
}

}  // namespace

BENCHMARK(bm_trust_store_load_kit_ca)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(bm_trust_store_load_system_bundle)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime();
BENCHMARK(bm_trust_store_load_system_directory)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime();
BENCHMARK(bm_client_setup)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(bm_fetch_small)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(bm_fetch_page)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(bm_decode)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(bm_parse)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(bm_judge)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

int main(int argc, char** argv) {
  // Flags first: --help, or a flag the library refuses, ends the program
  // here, before anything is started that would need stopping.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The allocator as authorsift sets it up: released blocks stay in the heap
  // for the next page (src/main/main.cpp).
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 32 << 20);
  auto& certs = test_support::certificates();
  test_ca_file = certs.pki.trusted_ca_file();
  std::string page = bench_support::corpus_page();
  if (page.empty()) {
    std::cerr << "page_cost_bench: could not make a page with " AUTHORSIFT_BENCH_KIT_DIR
                 "/issue_pages.py\n";
    return 1;
  }
  // Cut to the kit's median page size, 250 KB.
  page.resize(std::min<std::size_t>(page.size(), 250 * 1024));
  page_text = page;
  // Stopped when it goes out of scope, and by the kernel if this process
  // ends any other way (a signal, an exit inside the library).
  test_support::nginx_peer nginx(certs.localhost, page);
  if (!nginx.running()) {
    std::cerr << "page_cost_bench: nginx: " << nginx.failure() << "\n";
    return 1;
  }
  nginx_port = nginx.port();
  // The floors before and after the benchmarks, and their mean: on a
  // machine whose load moves, the two show how far it moved meanwhile.
  const auto handshake_before = s_time_floor_us("");
  const auto get_before = s_time_floor_us(" -www /page.html");
  breakdown_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto handshake_after = s_time_floor_us("");
  const auto get_after = s_time_floor_us(" -www /page.html");
  const auto mean = [](std::optional<double> a, std::optional<double> b) -> std::optional<double> {
    if (!a || !b) return std::nullopt;
    std::printf("floor before the benchmarks %.0f us, after %.0f us\n", *a, *b);
    return (*a + *b) / 2;
  };
  const auto handshake_floor = mean(handshake_before, handshake_after);
  const auto get_floor = mean(get_before, get_after);
  print_breakdown(reporter, handshake_floor, get_floor);
  return 0;
}
