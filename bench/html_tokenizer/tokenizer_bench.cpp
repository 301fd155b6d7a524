// Tokenizer throughput: `html_tokenizer_bench [PAGE] [benchmark flags]`.
// PAGE defaults to a realistic issue page written by the bench kit's
// issue_pages.py --one. Also times inputs that must stay near linear.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_page.h"
#include "tokenizer.h"

namespace {

// The page timed by realistic_page: the file named by PAGE, or one the bench kit writes when no
// PAGE is given.
std::string page;

// Counts every token the tokenizer yields, the end_of_file token included, so an empty input gives
// 1.
std::size_t tokenize_all(const std::string& input) {
  html::tokenizer t(input);
  std::size_t tokens = 0;
  for (;;) {
    const html::token& tok = t.next();
    // Using the token's data keeps the tokenizer's work from being optimized away.
    benchmark::DoNotOptimize(tok.data.data());
    ++tokens;
    if (tok.kind == html::token_kind::end_of_file) break;
    // Leave the text of script and style elements to the states tree
    // construction would switch to.
    if (tok.kind == html::token_kind::start_tag) {
      if (tok.name == "script")
        t.set_state(html::tokenizer_state::script_data);
      else if (tok.name == "style" || tok.name == "xmp" || tok.name == "iframe" ||
               tok.name == "noembed" || tok.name == "noframes")
        t.set_state(html::tokenizer_state::rawtext);
      else if (tok.name == "title" || tok.name == "textarea")
        t.set_state(html::tokenizer_state::rcdata);
    }
  }
  return tokens;
}

// The tokens counter holds the last iteration's count, and the bytes processed are iterations
// times the input size.
void run(benchmark::State& state, const std::string& input) {
  std::size_t tokens = 0;
  for (auto _ : state) tokens = tokenize_all(input);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
  state.counters["tokens"] = static_cast<double>(tokens);
}

void realistic_page(benchmark::State& state) { run(state, page); }

// Reserving part.size() * n bytes up front means the appends never reallocate.
std::string repeat(std::string_view part, std::size_t n) {
  std::string s;
  s.reserve(part.size() * n);
  for (std::size_t i = 0; i != n; ++i) s += part;
  return s;
}

void attribute_of_10_mb(benchmark::State& state) {
  // Static, so the 10 MiB value (10 << 20 = 10,485,760 bytes) is built once and not again on later
  // runs of this benchmark.
  static const std::string input = "<a href=\"" + std::string(10 << 20, 'x') + "\">";
  run(state, input);
}

void attributes_100000(benchmark::State& state) {
  std::string input = "<a";
  // 100000 distinct attributes, then a7 a second time, so a duplicate name comes after a long
  // list.
  for (int i = 0; i != 100000; ++i) input += " a" + std::to_string(i) + "=v";
  input += " a7=dup>";
  run(state, input);
}

void character_references(benchmark::State& state) {
  static const std::string input =
      repeat("&amp;&quot;&#39;&#x1F600;&nbsp;&notin;&NotEqualTilde; ", 20000);
  run(state, input);
}

void unclosed_tags_100000(benchmark::State& state) {
  static const std::string input = repeat("<b>x", 100000);
  run(state, input);
}

void comment_of_10_mb(benchmark::State& state) {
  // The 12-byte part holds dashes and "<!" that do not close the comment; (10 << 20) / 12 =
  // 873,813 copies come to just under 10 MiB.
  static const std::string input = "<!--" + repeat("a - b <! c -", (10 << 20) / 12) + "-->";
  run(state, input);
}

void text_with_crlf(benchmark::State& state) {
  static const std::string input = repeat("<p class=x>line of text\r\n", 20000);
  run(state, input);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && argv[1][0] != '-') {
    page = bench_support::read_file(argv[1]);
    // An empty result counts as unreadable, so an empty PAGE file is refused too.
    if (page.empty()) {
      std::fprintf(stderr, "cannot read %s\n", argv[1]);
      return 1;
    }
    // Shifts the remaining arguments left over PAGE so that benchmark::Initialize sees only flags.
    for (int i = 1; i + 1 < argc; ++i) argv[i] = argv[i + 1];
    --argc;
  } else {
    page = bench_support::corpus_page();
    if (page.empty()) {
      std::fprintf(stderr, "could not write a page with %s/issue_pages.py\n",
                   AUTHORSIFT_BENCH_KIT_DIR);
      return 1;
    }
  }

  // Registered at run time, after the page has been read.
  benchmark::RegisterBenchmark("realistic_page", realistic_page);
  benchmark::RegisterBenchmark("attribute_of_10_mb", attribute_of_10_mb);
  benchmark::RegisterBenchmark("attributes_100000", attributes_100000);
  benchmark::RegisterBenchmark("character_references", character_references);
  benchmark::RegisterBenchmark("unclosed_tags_100000", unclosed_tags_100000);
  benchmark::RegisterBenchmark("comment_of_10_mb", comment_of_10_mb);
  benchmark::RegisterBenchmark("text_with_crlf", text_with_crlf);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
