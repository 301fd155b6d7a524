// Decode throughput on a realistic issue page.
//
//   encoding_bench [--page=FILE] [benchmark flags]
//
// Without --page, a page is generated at start with the bench kit's
// issue_pages.py --one into a temporary file.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "bench_page.h"
#include "encoding/encoding.h"
#include "response_text/response_text.h"

namespace {

std::string page;  // the realistic page, valid UTF-8

void set_bytes(benchmark::State& state, std::size_t per_iteration) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * per_iteration));
}

// Valid UTF-8 in, UTF-8 out: validation and one copy.
void utf8_page(benchmark::State& state) {
  for (auto _ : state) {
    std::string text = encoding::decode(page, encoding::encoding::utf_8);
    benchmark::DoNotOptimize(text.data());
  }
  set_bytes(state, page.size());
}
BENCHMARK(utf8_page);

// The fetch path: the body arrives in a buffer that decode_response_text takes
// over; the copy made here stands for the network read, so this measures the
// same validation and one copy end to end.
void response_text_page(benchmark::State& state) {
  for (auto _ : state) {
    std::string body = page;
    std::string text =
        authorsift::decode_response_text("text/html; charset=utf-8", std::move(body));
    benchmark::DoNotOptimize(text.data());
  }
  set_bytes(state, page.size());
}
BENCHMARK(response_text_page);

// A single-byte legacy encoding on the same page (mostly ASCII, its UTF-8
// bytes read as windows-1252 characters).
void windows_1252_page(benchmark::State& state) {
  for (auto _ : state) {
    std::string text = encoding::decode(page, encoding::encoding::windows_1252);
    benchmark::DoNotOptimize(text.data());
  }
  set_bytes(state, page.size());
}
BENCHMARK(windows_1252_page);

// Worst case for a single-byte encoding: no ASCII fast path, every byte
// becomes two UTF-8 bytes (Cyrillic letters and spaces in windows-1251).
void windows_1251_cyrillic(benchmark::State& state) {
  std::string text_in(page.size(), ' ');
  std::mt19937 rng(1);
  for (char& c : text_in) {
    if (rng() % 7 != 0) c = static_cast<char>(0xC0 + rng() % 64);
  }
  for (auto _ : state) {
    std::string text = encoding::decode(text_in, encoding::encoding::windows_1251);
    benchmark::DoNotOptimize(text.data());
  }
  set_bytes(state, text_in.size());
}
BENCHMARK(windows_1251_cyrillic);

// Invalid UTF-8 sprinkled through the page: the slow path takes over at each.
void utf8_page_with_errors(benchmark::State& state) {
  std::string damaged = page;
  for (std::size_t i = 1000; i < damaged.size(); i += 1000) damaged[i] = '\xFF';
  for (auto _ : state) {
    std::string text = encoding::decode(damaged, encoding::encoding::utf_8);
    benchmark::DoNotOptimize(text.data());
  }
  set_bytes(state, damaged.size());
}
BENCHMARK(utf8_page_with_errors);

}  // namespace

int main(int argc, char** argv) {
  std::string page_path;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--page=", 7) == 0) {
      page_path = argv[i] + 7;
    } else {
      rest.push_back(argv[i]);
    }
  }
  page = page_path.empty() ? bench_support::corpus_page() : bench_support::read_file(page_path);
  if (page.empty()) {
    std::cerr << "no page: "
              << (page_path.empty() ? "could not generate one with issue_pages.py; pass --page=FILE"
                                    : "cannot read " + page_path)
              << "\n";
    return 1;
  }
  std::cerr << "page: " << page.size() << " bytes\n";
  int rest_argc = static_cast<int>(rest.size());
  benchmark::Initialize(&rest_argc, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
