// Wall and CPU time of one whole fetch (client built, name resolved, TCP
// and TLS set up, 250 KiB read, all released) of a page from nginx on
// loopback, verified against a trust store the size of a system's (the
// Debian bundle with the test CA appended, read once by the first fetch);
// then `openssl s_time -new` against the same server, the floor
// for a client that does a full handshake for every page.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "bench_page.h"
#include "http/http.h"
#include "nginx_peer.h"
#include "shared_pki.h"
#include "url/url.h"

namespace {

std::uint16_t nginx_port = 0;

void fetch_page(benchmark::State& state) {
  const auto address = url::parse("https://localhost:" + std::to_string(nginx_port) + "/page.html");
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto r = http::get(*address);
    if (!r) {
      state.SkipWithError(http::describe(r.error().cause).c_str());
      break;
    }
    bytes += r->body.size();
    benchmark::DoNotOptimize(r->body.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(fetch_page)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Flags first: --help, or a flag the library refuses, ends the program
  // here, before nginx is started.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  auto& certs = test_support::certificates();
  const std::string bundle = certs.pki.folder() + "/system-and-test.pem";
  {
    std::ofstream out(bundle, std::ios::binary);
    std::ifstream system("/etc/ssl/certs/ca-certificates.crt", std::ios::binary);
    std::ifstream test(certs.pki.trusted_ca_file(), std::ios::binary);
    out << system.rdbuf() << test.rdbuf();
  }
  ::setenv("SSL_CERT_FILE", bundle.c_str(), 1);
  std::string page = bench_support::corpus_page();
  if (page.empty()) {
    std::cerr << "could not generate the page with the kit's issue_pages.py\n";
    return 1;
  }
  // Cut to the kit's median page size, 250 KB.
  page.resize(std::min<std::size_t>(page.size(), 250 * 1024));
  test_support::nginx_peer nginx(certs.localhost, page);
  if (!nginx.running()) {
    std::cerr << "nginx: " << nginx.failure() << "\n";
    return 1;
  }
  nginx_port = nginx.port();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  // The same server: fresh full handshakes alone, then fresh handshakes
  // that also fetch the page (an HTTP/1.0 GET per connection), 5 s each.
  const std::string connect = "openssl s_time -connect 127.0.0.1:" + std::to_string(nginx_port);
  for (const std::string& extra : {std::string(), std::string(" -www /page.html")}) {
    const std::string s_time = connect + " -new -time 5" + extra + " 2>&1";
    std::cout << "\n$ " << s_time << "\n";
    // s_time reports user time only; the children's rusage adds system time.
    rusage before{};
    ::getrusage(RUSAGE_CHILDREN, &before);
    if (FILE* p = ::popen(s_time.c_str(), "r")) {
      char line[512];
      while (std::fgets(line, sizeof line, p)) {
        if (line[0] != '*') std::cout << line;
      }
      ::pclose(p);
    }
    rusage after{};
    ::getrusage(RUSAGE_CHILDREN, &after);
    const auto seconds = [](const timeval& t) {
      return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6;
    };
    std::cout << "s_time process CPU: user " << seconds(after.ru_utime) - seconds(before.ru_utime)
              << " s, system " << seconds(after.ru_stime) - seconds(before.ru_stime) << " s\n";
  }
  return 0;
}
