// lib/url on the URL Standard's test inputs and on the links of a real
// page: ns per URL, and how many of the tests' inputs parse or fail as the
// standard's data says.
//
// usage: url_field [PAGE]   (default: one realistic page from the bench kit)
//
// The page's links are the href of every a element, resolved against the
// page's own address as a browser resolves them. Best of seven rounds of
// CPU time, each parsing every input once; bases are parsed beforehand.

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "bench_page.h"
#include "html/html.h"
#include "json_reader.h"
#include "url/url.h"

namespace {

struct input {
  std::string text;
  const url::url_record* base;
};

// ns per URL, best of seven rounds; each round parses the list until 0.1 s.
double ns_per_url(const std::vector<input>& inputs, std::size_t& parsed) {
  double best = 1e30;
  for (int round = 0; round < 7; ++round) {
    std::size_t count = 0;
    const double start = bench_support::cpu_seconds();
    double elapsed = 0;
    do {
      parsed = 0;
      for (const auto& in : inputs) parsed += url::parse(in.text, in.base).has_value();
      count += inputs.size();
      elapsed = bench_support::cpu_seconds() - start;
    } while (elapsed < 0.1);
    best = std::min(best, elapsed * 1e9 / static_cast<double>(count));
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = std::string(AUTHORSIFT_TESTDATA_DIR) + "/url/urltestdata.json";
  const auto text = test_json::read_file(path);
  const auto tests = test_json::parse_json(text ? *text : std::string());
  if (!text || !tests) {
    std::fprintf(stderr, "url_field: cannot read %s\n", path.c_str());
    return 1;
  }
  std::vector<url::url_record> bases;
  bases.reserve(tests->array.size());
  std::vector<input> standard;
  std::size_t as_expected = 0;
  for (const auto& entry : tests->array) {
    if (entry.type != test_json::json_value::kind::object) continue;
    const url::url_record* base = nullptr;
    if (const auto* b = entry.find("base"); b != nullptr && !b->is_null()) {
      auto parsed = url::parse(b->string);
      if (!parsed) continue;  // the test is of the base alone
      bases.push_back(std::move(*parsed));
      base = &bases.back();
    }
    const auto* fails = entry.find("failure");
    const bool should_fail =
        fails != nullptr && fails->type == test_json::json_value::kind::boolean && fails->boolean;
    const auto result = url::parse(entry.find("input")->string, base);
    if (should_fail) {
      as_expected += !result.has_value();
    } else if (result) {
      const auto* href = entry.find("href");
      as_expected += href != nullptr && result->href() == href->string;
    }
    standard.push_back({entry.find("input")->string, base});
  }

  const std::string page =
      argc > 1 ? bench_support::read_file(argv[1]) : bench_support::corpus_page();
  const auto document = html::parse_document(page);
  if (page.empty() || !document) {
    std::fprintf(stderr, "url_field: no page to take links from\n");
    return 1;
  }
  const auto page_address = url::parse("https://github.com/QORB/Ember-net/issues/2000");
  std::vector<input> links;
  for (html::node_id n = 0; n < document->size(); ++n) {
    if (!document->is(n, html::tag::a)) continue;
    if (const auto* href = document->attribute_value(n, "href")) {
      links.push_back({std::string(*href), &*page_address});
    }
  }

  std::size_t parsed = 0;
  std::printf("%-46s %8s %10s   %s\n", "inputs", "count", "ns/URL", "result");
  const double standard_ns = ns_per_url(standard, parsed);
  std::printf("%-46s %8zu %10.0f   %zu of %zu as the data says (href or failure)\n",
              "URL Standard tests (urltestdata.json)", standard.size(), standard_ns, as_expected,
              standard.size());
  const double links_ns = ns_per_url(links, parsed);
  std::printf("%-46s %8zu %10.0f   %zu parsed\n", "a href of a realistic page, against its URL",
              links.size(), links_ns, parsed);
  return 0;
}
