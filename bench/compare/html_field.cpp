// lib/html beside Gumbo (Debian's libgumbo-dev, an HTML5 parser in C) on
// the same pages in one run: MB/s of a whole-document parse, each tree
// freed before the next parse, and the number of elements each tree holds
// as a check that both read the pages alike.
//
// usage: html_field [PAGE...]   (default: one realistic page from the bench kit)
//
// Best of seven rounds of CPU time over all the pages, the parsers taking
// turns. lib/html parses with the scripting flag off, as Gumbo does (it
// has no flag: noscript content is markup to it).
#include <gumbo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_page.h"
#include "html/html.h"

namespace {

std::size_t ours(const std::string& page) {
  const auto document = html::parse_document(page, {.scripting = false});
  if (!document) {
    std::fprintf(stderr, "html_field: lib/html: %s\n", html::describe(document.error()).data());
    std::exit(1);
  }
  std::size_t elements = 0;
  for (html::node_id n = 0; n < document->size(); ++n) {
    elements += document->kind(n) == html::node_kind::element;
  }
  return elements;
}

std::size_t gumbo_elements(const GumboNode* node) {
  if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE &&
      node->type != GUMBO_NODE_DOCUMENT) {
    return 0;
  }
  const GumboVector& children =
      node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
  std::size_t count = node->type == GUMBO_NODE_DOCUMENT ? 0 : 1;
  for (unsigned i = 0; i < children.length; ++i) {
    count += gumbo_elements(static_cast<const GumboNode*>(children.data[i]));
  }
  return count;
}

std::size_t gumbo(const std::string& page) {
  GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, page.data(), page.size());
  const std::size_t elements = gumbo_elements(output->document);
  gumbo_destroy_output(&kGumboDefaultOptions, output);
  return elements;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> pages;
  for (int i = 1; i < argc; ++i) pages.push_back(bench_support::read_file(argv[i]));
  if (pages.empty()) pages.push_back(bench_support::corpus_page());
  std::size_t bytes = 0;
  for (const auto& page : pages) {
    if (page.empty()) {
      std::fprintf(stderr, "html_field: an empty or unreadable page\n");
      return 1;
    }
    bytes += page.size();
  }
  struct contender {
    const char* who;
    std::size_t (*parse)(const std::string&);
    double best_mb_per_s = 0;
    std::size_t elements = 0;
  };
  contender field[] = {{"authorsift lib/html", ours}, {"Gumbo 0.10", gumbo}};
  for (int round = 0; round < 7; ++round) {
    for (auto& c : field) {
      std::size_t elements = 0;
      const double start = bench_support::cpu_seconds();
      for (const auto& page : pages) elements += c.parse(page);
      const double elapsed = bench_support::cpu_seconds() - start;
      c.best_mb_per_s = std::max(c.best_mb_per_s, static_cast<double>(bytes) / elapsed / 1e6);
      c.elements = elements;
    }
  }
  std::printf("%zu pages, %.1f MB; best of 7 rounds of CPU time\n", pages.size(),
              static_cast<double>(bytes) / 1e6);
  std::printf("%-22s %10s %10s %12s\n", "parser", "MB/s", "x Gumbo", "elements");
  for (const auto& c : field) {
    std::printf("%-22s %10.1f %10.2f %12zu\n", c.who, c.best_mb_per_s,
                c.best_mb_per_s / field[1].best_mb_per_s, c.elements);
  }
  return 0;
}
