#include "watched_name_match/watched_name_match.h"

#include <new>

#include "html/html.h"
#include "selectors/selectors.h"

namespace authorsift {

std::expected<std::vector<std::string>, judgement_error> find_watched_links(
    std::string_view page_text) try {
  // The document first, then the selector, both afresh on every call;
  // they are released in the reverse order at the end of this scope.
  using kind = judgement_error_kind;
  auto document = html::parse_document(page_text, {.scripting = true});
  if (!document && document.error() == html::parse_error::out_of_memory) {
    return std::unexpected(judgement_error{kind::out_of_memory});
  }
  if (!document)
    return std::unexpected(judgement_error{kind::page_text_too_long, page_text.size()});
  auto selector = selectors::parse(name_link_selector);
  if (!selector) {
    return std::unexpected(judgement_error{kind::selector_does_not_parse, 0, selector.error()});
  }
  std::vector<std::string> matches;
  for (html::node_id link : selectors::select(*selector, *document)) {
    std::string inner = html::inner_html(*document, link);
    if (inner == watched_name) matches.push_back(std::move(inner));
  }
  return matches;
} catch (const std::bad_alloc&) {
  // The parse, the selection or an inner HTML found no memory.
  return std::unexpected(judgement_error{judgement_error_kind::out_of_memory});
}

std::string describe(const judgement_error& error) {
  switch (error.kind) {
    case judgement_error_kind::page_text_too_long:
      return "page text of " + std::to_string(error.page_bytes) +
             " bytes: " + std::string(html::describe(html::parse_error::input_too_large));
    case judgement_error_kind::selector_does_not_parse:
      return "selector does not parse " + selectors::describe(error.selector);
    case judgement_error_kind::out_of_memory: break;
  }
  // Fits the string's own room: no memory is needed to say it.
  return "out of memory";
}

std::expected<void, std::string> judge_page(std::int32_t issue_number, std::string page_text,
                                            finding_writer& writer) {
  bool found = false;
  {
    auto matches = find_watched_links(page_text);  // selector, then document, released
    if (!matches) return std::unexpected(describe(matches.error()));
    { const std::string released = std::move(page_text); }  // then the page text
    found = !matches->empty();
  }                                                 // then the match list
  // Nothing from here on allocates: the writer formats the line in place.
  if (!found) return {};
  return writer.write_finding_line(issue_number);
}

}  // namespace authorsift
