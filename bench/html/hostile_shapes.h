// Documents shaped to make tree construction work hard per token: deep
// stacks of open elements, long lists of active formatting elements, many
// attributes on one element. Each shape makes a document of about the
// requested size from a prefix repeated n times and a body repeated m
// times, so that its time per byte stays flat only if the parser's work per
// token is bounded. The benchmark (html_parse_bench) and the growth test
// (tests/html/hostile_growth_test.cpp) parse the same shapes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace hostile {

struct shape {
  const char* name;
  // The document, about `bytes` long.
  std::string (*make)(std::size_t bytes);
};

namespace detail {

inline void repeat_into(std::string& out, std::string_view s, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out.append(s);
}

// A run of `part` filling `bytes`, after `head`.
inline std::string filled(std::string_view head, std::string_view part, std::size_t bytes) {
  std::string out(head);
  out.reserve(bytes + part.size());
  repeat_into(out, part, (bytes - std::min(bytes, head.size())) / part.size());
  return out;
}

// n of `open` then n of `body`, the two runs taking `bytes` together.
inline std::string deep_then(std::string_view open, std::string_view body, std::size_t bytes) {
  const std::size_t n = bytes / (open.size() + body.size());
  std::string out;
  out.reserve(bytes);
  repeat_into(out, open, n);
  repeat_into(out, body, n);
  return out;
}

// Tags with a counter in them: `before` i `after`, for i = 0, 1, ... until
// `bytes` are filled.
inline std::string numbered(std::string_view head, std::string_view before, std::string_view after,
                            std::size_t bytes, std::string_view tail = {}) {
  std::string out(head);
  out.reserve(bytes + 32);
  for (std::size_t i = 0; out.size() < bytes; ++i) {
    out.append(before);
    out.append(std::to_string(i));
    out.append(after);
  }
  out.append(tail);
  return out;
}

}  // namespace detail

// Every shape, in the order the benchmark lists them.
inline const std::vector<shape>& shapes() {
  using namespace detail;
  static const std::vector<shape> all = {
      // Deep nesting: one open element per five bytes.
      {"nested_divs", [](std::size_t n) { return filled("", "<div>", n); }},
      // The "li" and "dd" start tags look down the stack for an element to
      // close; address, div and p do not stop them.
      {"list_items_under_divs", [](std::size_t n) { return deep_then("<div>", "<li></li>", n); }},
      {"definitions_under_divs", [](std::size_t n) { return deep_then("<div>", "<dd></dd>", n); }},
      // The html and body start tags add the attributes the element lacks.
      {"html_attributes", [](std::size_t n) { return numbered("", "<html a", "=x>", n); }},
      {"body_attributes", [](std::size_t n) { return numbered("<body>", "<body a", "=x>", n); }},
      // The adoption agency over a deep stack: once, and once per end tag,
      // each moving the formatting element deeper.
      {"adoption_over_deep_stack",
       [](std::size_t n) { return filled("<b>", "<div>", n) + "</b>"; }},
      {"adoption_repeated_over_deep_stack",
       [](std::size_t n) { return "<b>" + deep_then("<div>", "</b>", n); }},
      // ... and with an element for it to remove from between the formatting
      // element and each furthest block.
      {"adoption_removing_between_blocks",
       [](std::size_t n) { return "<b>" + deep_then("<div><span>", "</b></b>", n); }},
      // Formatting elements, then end tags of blocks that are not open.
      {"formatting_then_block_end_tags",
       [](std::size_t n) { return deep_then("<b>", "</div>", n); }},
      {"formatting_then_paragraph_end_tags",
       [](std::size_t n) { return deep_then("<i>", "</p>", n); }},
      {"unclosed_formatting", [](std::size_t n) { return filled("", "<b>", n) + "x"; }},
      // Distinct attributes defeat the Noah's Ark clause's early exit.
      {"unclosed_distinct_formatting",
       [](std::size_t n) { return numbered("", "<i id=", ">", n, "x"); }},
      {"misnested_formatting", [](std::size_t n) { return filled("", "<b><p>x</b>y", n); }},
      // Anchors after a long list of formatting elements: each <a> looks for
      // an open one after the last marker.
      {"anchors_after_formatting",
       [](std::size_t n) {
         return numbered("", "<i id=", ">", n / 2) + filled("", "<a>x</a>", n / 2);
       }},
      // End tags that match nothing, under deep nesting, in HTML and in
      // foreign content.
      {"stray_end_tags", [](std::size_t n) { return deep_then("<span>", "</x>", n); }},
      {"stray_end_tags_in_svg",
       [](std::size_t n) { return "<svg>" + deep_then("<g>", "</x>", n); }},
      // End tags of elements that are open but out of scope.
      {"end_tags_out_of_scope",
       [](std::size_t n) { return "<span>" + deep_then("<object>", "</span>", n); }},
      {"buttons_under_divs",
       [](std::size_t n) { return "<button>" + deep_then("<div>", "<button>", n); }},
      // Rules that look at the whole stack when <body> closes, or when a
      // table closes and the insertion mode is reset.
      {"body_end_tags_under_ruby_text",
       [](std::size_t n) { return deep_then("<rt>", "</body><rt>", n); }},
      {"tables_under_divs", [](std::size_t n) { return deep_then("<div>", "<table></table>", n); }},
      {"deep_tables", [](std::size_t n) { return filled("", "<table><tr><td>", n) + "x"; }},
      // Foster parenting: text before a table, between other allocations,
      // and elements under a table that is deep in the stack.
      {"foster_parented_text", [](std::size_t n) { return filled("<table>", "x<tr a=1>", n); }},
      {"foster_parented_under_divs",
       [](std::size_t n) { return deep_then("<div>", "<table><span>x</table>", n); }},
      // Options of a select that shows the selected one.
      {"options_with_selectedcontent",
       [](std::size_t n) {
         return filled("<select><button><selectedcontent></selectedcontent></button>",
                       "<option>x</option>", n);
       }},
      // One element with a huge attribute, and one with very many.
      {"huge_attribute",
       [](std::size_t n) { return "<div title=\"" + std::string(n, 'a') + "\">x</div>"; }},
      {"many_attributes", [](std::size_t n) { return numbered("<div", " a", "=v", n, ">"); }},
  };
  return all;
}

}  // namespace hostile
