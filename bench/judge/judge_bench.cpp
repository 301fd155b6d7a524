// judge_bench [PAGE] [benchmark flags]
// The page judgement on one realistic issue page (PAGE, or one made with the
// bench kit's issue_pages.py): the document parse, the selection, the inner HTML
// of every selected link, and the whole judgement as the scan runs it. The
// split benchmark times each phase of the same iteration and reports what
// selecting and serializing cost as a share of the parse; they should stay
// a few per cent of it.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>

#include "bench_page.h"
#include "html/html.h"
#include "selectors/selectors.h"
#include "watched_name_match/watched_name_match.h"

namespace {

std::string page_text;

html::document parsed_page() {
  return std::move(*html::parse_document(page_text, {.scripting = true}));
}

selectors::selector_list parsed_selector() {
  return std::move(*selectors::parse(authorsift::name_link_selector));
}

void bm_parse(benchmark::State& state) {
  for (auto _ : state) {
    auto doc = html::parse_document(page_text, {.scripting = true});
    benchmark::DoNotOptimize(doc->size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page_text.size()));
}

// The selector is parsed afresh on every judgement, so its parse is timed
// with the selection.
void bm_select(benchmark::State& state) {
  const html::document doc = parsed_page();
  std::size_t selected = 0;
  for (auto _ : state) {
    const auto selector = parsed_selector();
    selected = selectors::select(selector, doc).size();
    benchmark::DoNotOptimize(selected);
  }
  state.counters["elements"] = static_cast<double>(doc.size());
  state.counters["selected"] = static_cast<double>(selected);
}

void bm_serialize(benchmark::State& state) {
  const html::document doc = parsed_page();
  const auto selected = selectors::select(parsed_selector(), doc);
  for (auto _ : state) {
    std::size_t kept = 0;
    for (html::node_id link : selected)
      kept += html::inner_html(doc, link) == authorsift::watched_name;
    benchmark::DoNotOptimize(kept);
  }
  state.counters["selected"] = static_cast<double>(selected.size());
}

// find_watched_links as the page judgement calls it.
void bm_find_watched_links(benchmark::State& state) {
  std::size_t found = 0;
  for (auto _ : state) {
    auto matches = authorsift::find_watched_links(page_text);
    found = matches->size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["matches"] = static_cast<double>(found);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page_text.size()));
}

// This thread's CPU time: on a shared machine the wall clock also counts
// the time other processes held the core.
struct thread_cpu_clock {
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::time_point<thread_cpu_clock, duration>;
  static time_point now() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return time_point(std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec));
  }
};

// Each phase of one judgement timed on its own in CPU time, the same
// iteration for all, so the share is one run's ratio: (select + serialize)
// / parse.
void bm_judgement_split(benchmark::State& state) {
  using clock = thread_cpu_clock;
  clock::duration parse{}, select{}, serialize{};
  for (auto _ : state) {
    const auto t0 = clock::now();
    auto doc = html::parse_document(page_text, {.scripting = true});
    const auto t1 = clock::now();
    const auto selector = parsed_selector();
    const auto selected = selectors::select(selector, *doc);
    const auto t2 = clock::now();
    std::size_t kept = 0;
    for (html::node_id link : selected)
      kept += html::inner_html(*doc, link) == authorsift::watched_name;
    const auto t3 = clock::now();
    benchmark::DoNotOptimize(kept);
    parse += t1 - t0;
    select += t2 - t1;
    serialize += t3 - t2;
  }
  const auto us = [&](clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count() /
           static_cast<double>(state.iterations());
  };
  state.counters["parse_cpu_us"] = us(parse);
  state.counters["select_cpu_us"] = us(select);
  state.counters["serialize_cpu_us"] = us(serialize);
  state.counters["share_pct"] = 100.0 * (us(select) + us(serialize)) / us(parse);
}

}  // namespace

BENCHMARK(bm_parse)->Unit(benchmark::kMicrosecond);
BENCHMARK(bm_select)->Unit(benchmark::kMicrosecond);
BENCHMARK(bm_serialize)->Unit(benchmark::kMicrosecond);
BENCHMARK(bm_find_watched_links)->Unit(benchmark::kMicrosecond);
BENCHMARK(bm_judgement_split)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

int main(int argc, char** argv) {
  // The allocator as authorsift sets it up: released blocks stay in the heap
  // for the next page (src/main/main.cpp).
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 32 << 20);
  if (argc >= 2 && argv[1][0] != '-') {
    page_text = bench_support::read_file(argv[1]);
    if (page_text.empty()) {
      std::cerr << "judge_bench: cannot read " << argv[1] << "\n";
      return 1;
    }
    argv[1] = argv[0];
    --argc;
    ++argv;
  } else {
    page_text = bench_support::corpus_page();
    if (page_text.empty()) {
      std::cerr << "judge_bench: could not make a page with " AUTHORSIFT_BENCH_KIT_DIR
                   "/issue_pages.py\n";
      return 1;
    }
    // The generated page is one the judgement must find.
    if (auto m = authorsift::find_watched_links(page_text); !m || m->empty()) {
      std::cerr << "judge_bench: the generated page holds no watched-name link\n";
      return 1;
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
