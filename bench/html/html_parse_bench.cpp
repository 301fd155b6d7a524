// html_parse_bench PAGE [benchmark flags]
// Whole-document parse throughput on PAGE (bytes per second, tree bytes per
// input byte), and pathological inputs that must stay near linear.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "html/html.h"

namespace {

std::string page_text;

std::string repeat(std::string_view s, std::size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; ++i) out.append(s);
  return out;
}

// Bytes of the heap in use now: blocks from the arenas and mapped ones.
std::size_t heap_bytes_in_use() {
  const struct mallinfo2 heap = mallinfo2();
  return heap.uordblks + heap.hblkhd;
}

void parse_and_count(benchmark::State& state, const std::string& input) {
  // The tree's memory, once and outside the timing: what more the heap
  // holds while the document lives (its nodes, attributes and strings).
  std::size_t memory = 0;
  {
    const std::size_t before = heap_bytes_in_use();
    auto doc = html::parse_document(input);
    if (!doc) {
      state.SkipWithError("parse failed");
      return;
    }
    memory = heap_bytes_in_use() - before;
  }
  std::size_t nodes = 0;
  for (auto _ : state) {
    auto doc = html::parse_document(input);
    if (!doc) {
      state.SkipWithError("parse failed");
      return;
    }
    nodes = doc->size();
    benchmark::DoNotOptimize(nodes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["tree_bytes_per_input_byte"] =
      static_cast<double>(memory) / static_cast<double>(input.size());
}

void bm_page(benchmark::State& state) { parse_and_count(state, page_text); }

void bm_nested_elements(benchmark::State& state) {
  static const std::string input = repeat("<div>", 100000);
  parse_and_count(state, input);
}

void bm_unclosed_formatting(benchmark::State& state) {
  static const std::string input = repeat("<b>", 100000) + "x";
  parse_and_count(state, input);
}

void bm_unclosed_distinct_formatting(benchmark::State& state) {
  // Distinct attributes defeat the Noah's Ark clause's early exit.
  static const std::string input = [] {
    std::string s;
    for (int i = 0; i < 100000; ++i) s += "<i id=" + std::to_string(i) + ">";
    return s + "x";
  }();
  parse_and_count(state, input);
}

void bm_misnested_formatting(benchmark::State& state) {
  // Every </b> runs the adoption agency over a formatting element and a
  // furthest block.
  static const std::string input = repeat("<b><p>x</b>y", 100000);
  parse_and_count(state, input);
}

void bm_huge_attribute(benchmark::State& state) {
  static const std::string input =
      "<div title=\"" + std::string(10 * 1000 * 1000, 'a') + "\">x</div>";
  parse_and_count(state, input);
}

void bm_many_attributes(benchmark::State& state) {
  static const std::string input = [] {
    std::string s = "<div";
    for (int i = 0; i < 100000; ++i) s += " a" + std::to_string(i) + "=v";
    return s + ">";
  }();
  parse_and_count(state, input);
}

void bm_deep_tables(benchmark::State& state) {
  static const std::string input = repeat("<table><tr><td>", 30000) + "x";
  parse_and_count(state, input);
}

void bm_stray_end_tags(benchmark::State& state) {
  // End tags that match nothing, under deep nesting of ordinary elements.
  static const std::string input = repeat("<span>", 100000) + repeat("</x>", 100000);
  parse_and_count(state, input);
}

void bm_foster_parented_text(benchmark::State& state) {
  // Text foster-parented before one table, between other allocations.
  static const std::string input = "<table>" + repeat("x<tr a=1>", 100000);
  parse_and_count(state, input);
}

}  // namespace

BENCHMARK(bm_page)->Unit(benchmark::kMicrosecond);
BENCHMARK(bm_nested_elements)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_unclosed_formatting)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_unclosed_distinct_formatting)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_misnested_formatting)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_huge_attribute)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_many_attributes)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_deep_tables)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_stray_end_tags)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_foster_parented_text)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') {
    std::cerr << "usage: html_parse_bench PAGE [benchmark flags]\n"
                 "  PAGE: e.g. python3 " AUTHORSIFT_BENCH_KIT_DIR
                 "/issue_pages.py --one /tmp/page.html\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "html_parse_bench: cannot open " << argv[1] << "\n";
    return 1;
  }
  std::ostringstream s;
  s << in.rdbuf();
  page_text = s.str();
  argv[1] = argv[0];
  --argc;
  ++argv;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
