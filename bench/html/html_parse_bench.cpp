// html_parse_bench PAGE [benchmark flags]
// Whole-document parse throughput on PAGE (bytes per second, tree bytes per
// input byte), and the hostile shapes of hostile_shapes.h at three sizes
// each, whose time per byte must stay flat.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "hostile_shapes.h"
#include "html/html.h"

namespace {

std::string page_text;

// Bytes in use now: the heap's allocated blocks, and mappings made other
// than by the heap (the tree maps its largest blocks itself). The process's
// mapped size, less the heap's main arena, counts glibc's mapped blocks and
// the tree's own once each.
std::size_t memory_in_use() {
  const struct mallinfo2 heap = mallinfo2();
  std::size_t pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  return heap.uordblks + pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) - heap.arena;
}

void parse_and_count(benchmark::State& state, const std::string& input) {
  // The tree's memory, once and outside the timing: what more the process
  // holds while the document lives (its nodes, attributes and strings).
  std::size_t memory = 0;
  {
    const std::size_t before = memory_in_use();
    auto doc = html::parse_document(input);
    if (!doc) {
      state.SkipWithError("parse failed");
      return;
    }
    memory = memory_in_use() - before;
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

// One hostile shape at one size: the time per byte should not grow with
// the size.
void bm_hostile(benchmark::State& state, const hostile::shape* shape) {
  const std::string input = shape->make(static_cast<std::size_t>(state.range(0)));
  parse_and_count(state, input);
}

}  // namespace

BENCHMARK(bm_page)->Unit(benchmark::kMicrosecond);

// Each hostile shape at 256 KiB, 1 MiB and 4 MiB, and deep nesting at 8 MiB
// as well.
void register_hostile_shapes() {
  for (const hostile::shape& shape : hostile::shapes()) {
    auto* b = benchmark::RegisterBenchmark((std::string("bm_hostile/") + shape.name).c_str(),
                                           bm_hostile, &shape);
    b->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->Arg(256 << 10)
        ->Arg(1 << 20)
        ->Arg(4 << 20);
    if (std::string_view(shape.name) == "nested_divs") b->Arg(8 << 20);
  }
}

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
  register_hostile_shapes();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
