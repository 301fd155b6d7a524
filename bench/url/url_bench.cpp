// URL parsing cost: ns per URL over the URL Standard's test inputs and over
// realistic https addresses, and time against input size for 64 KiB to 1 MiB
// inputs of several shapes (the ratios show linear time).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "json_reader.h"
#include "url/url.h"

namespace {

struct test_input {
  std::string input;
  std::optional<url::url_record> base;
};

const std::vector<test_input>& urltestdata_inputs() {
  static const std::vector<test_input> inputs = [] {
    std::vector<test_input> out;
    const std::string path = std::string(AUTHORSIFT_TESTDATA_DIR) + "/url/urltestdata.json";
    const auto text = test_json::read_file(path);
    if (!text) {
      std::fprintf(stderr, "cannot read %s\n", path.c_str());
      std::exit(1);
    }
    const auto parsed = test_json::parse_json(*text);
    if (!parsed) {
      std::fprintf(stderr, "%s is not valid JSON\n", path.c_str());
      std::exit(1);
    }
    for (const auto& entry : parsed->array) {
      if (entry.type != test_json::json_value::kind::object) continue;
      test_input t{entry.find("input")->string, std::nullopt};
      if (const auto* b = entry.find("base"); b != nullptr && !b->is_null()) {
        auto base = url::parse(b->string);
        if (base) t.base = std::move(*base);
      }
      out.push_back(std::move(t));
    }
    return out;
  }();
  return inputs;
}

// Addresses of the kind a crawler meets: a handful of hosts, paths of one to
// six segments, queries of zero to four fields, now and then a port, a
// fragment, percent-encoded or non-ASCII text.
std::vector<std::string> realistic_addresses(std::size_t count) {
  static const char* hosts[] = {"github.com",
                                "www.example.org",
                                "api.github.com",
                                "docs.example.net",
                                "cdn.assets-17.example.com",
                                "en.wikipedia.org",
                                "news.example.co.uk",
                                "avatars.githubusercontent.com"};
  static const char* words[] = {"issues",     "pulls",     "blob",         "main",      "src",
                                "index.html", "wiki",      "search",       "Ember-net", "QORB",
                                "v2",         "users",     "settings",     "assets",    "2024",
                                "report.pdf", "caf%C3%A9", "na\xC3\xAFve", "a%20b",     "x"};
  static const char* keys[] = {"q", "page", "per_page", "sort", "utm_source", "ref", "id", "lang"};
  std::mt19937 rng(20240611);
  auto pick = [&](auto& table) { return table[rng() % std::size(table)]; };
  std::vector<std::string> out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::string u = "https://";
    u += pick(hosts);
    if (rng() % 20 == 0) u += ":8443";
    const unsigned segments = 1 + rng() % 6;
    for (unsigned s = 0; s < segments; ++s) {
      u += '/';
      u += pick(words);
      if (rng() % 4 == 0) u += std::to_string(rng() % 5000);
    }
    const unsigned fields = rng() % 5;
    for (unsigned f = 0; f < fields; ++f) {
      u += f == 0 ? '?' : '&';
      u += pick(keys);
      u += '=';
      u += pick(words);
    }
    if (rng() % 10 == 0) u += "#section-" + std::to_string(rng() % 50);
    out.push_back(std::move(u));
  }
  return out;
}

// Seconds per URL, printed with an SI prefix ("183n" is 183 ns).
benchmark::Counter time_per_item(std::size_t items_per_iteration) {
  return benchmark::Counter(
      static_cast<double>(items_per_iteration),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void bm_urltestdata(benchmark::State& state) {
  const auto& inputs = urltestdata_inputs();
  for (auto _ : state) {
    for (const auto& t : inputs) {
      auto r = url::parse(t.input, t.base ? &*t.base : nullptr);
      benchmark::DoNotOptimize(r);
    }
  }
  state.counters["per_url"] = time_per_item(inputs.size());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * inputs.size()));
}
BENCHMARK(bm_urltestdata);

void bm_realistic_https(benchmark::State& state) {
  const auto addresses = realistic_addresses(10000);
  for (auto _ : state) {
    for (const auto& a : addresses) {
      auto r = url::parse(a);
      benchmark::DoNotOptimize(r);
    }
  }
  state.counters["per_url"] = time_per_item(addresses.size());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * addresses.size()));
}
BENCHMARK(bm_realistic_https);

// Parse and serialize again, as a redirect check does.
void bm_realistic_https_href(benchmark::State& state) {
  const auto addresses = realistic_addresses(10000);
  for (auto _ : state) {
    for (const auto& a : addresses) {
      auto r = url::parse(a);
      auto href = r->href();
      benchmark::DoNotOptimize(href);
    }
  }
  state.counters["per_url"] = time_per_item(addresses.size());
}
BENCHMARK(bm_realistic_https_href);

// Inputs of n bytes in shapes that would expose quadratic work: one long
// path segment, many segments, dot segments, '@' signs in the authority,
// non-ASCII text, a long query.
std::string large_input(int shape, std::size_t n) {
  std::string u = "https://example.com/";
  switch (shape) {
    case 0: u.append(n, 'a'); break;
    case 1:
      while (u.size() < n) u += "ab/";
      break;
    case 2:
      while (u.size() < n) u += "a/../";
      break;
    case 3:
      u = "https://";
      u.append(n, '@');
      u += "example.com/";
      break;
    case 4:
      while (u.size() < n) u += "\xC3\xA9\t";
      break;
    case 5:
      u += '?';
      while (u.size() < n) u += "k=<v>&";
      break;
    default: break;
  }
  return u;
}

void bm_large_input(benchmark::State& state) {
  const auto input =
      large_input(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)));
  for (auto _ : state) {
    auto r = url::parse(input);
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
  static const char* names[] = {"long-segment", "many-segments", "dot-segments",
                                "at-signs",     "non-ascii",     "long-query"};
  state.SetLabel(names[state.range(0)]);
}
BENCHMARK(bm_large_input)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {64 << 10, 256 << 10, 1 << 20}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
