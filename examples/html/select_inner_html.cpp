// select_inner_html SELECTOR < PAGE: parses standard input (UTF-8) as an
// HTML document as a browser does (WHATWG HTML, 13.2), selects the elements
// SELECTOR matches (CSS selectors: type selectors, "*", the child and
// descendant combinators, :nth-child(An+B), :first-child) and prints the
// inner HTML of each (13.3 serializing HTML fragments), one a line.
#include <html/html.h>
#include <selectors/selectors.h>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: select_inner_html SELECTOR < PAGE\n");
    return 2;
  }
  const auto selector = selectors::parse(argv[1]);
  if (!selector) {
    std::fprintf(stderr, "select_inner_html: %s: %s\n", argv[1],
                 selectors::describe(selector.error()).c_str());
    return 1;
  }
  const std::string page(std::istreambuf_iterator<char>(std::cin), {});
  const auto document = html::parse_document(page);
  if (!document) {
    const std::string_view why = html::describe(document.error());
    std::fprintf(stderr, "select_inner_html: %.*s\n", static_cast<int>(why.size()), why.data());
    return 1;
  }
  for (const html::node_id element : selectors::select(*selector, *document)) {
    const std::string_view name = document->local_name(element);
    std::printf("<%.*s>: %s\n", static_cast<int>(name.size()), name.data(),
                html::inner_html(*document, element).c_str());
  }
  return 0;
}
