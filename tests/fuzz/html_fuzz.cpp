// The HTML parser, the selector engine and the fragment serializer.
// Input: one mode byte; with its low bit set the first line of the rest is
// a selector to use instead of the program's own, with its next bit set the
// document is parsed a second time reporting its parse errors, with the
// third the round trip parses with scripting. The rest,
// made into UTF-8 page text as a fetch makes it, is parsed as a document and
// as a fragment.
//
// Invariants:
// - the tree's links agree (parent, children, siblings) and its text is UTF-8;
// - for the program's selector, the selection equals a plain walk up the
//   six parent steps; for any selector, select() is exactly the elements
//   with a parent for which matches() holds, in creation order;
// - every inner HTML is UTF-8;
// - reporting parse errors changes nothing else: the same tree, every error
//   counted is reported, each on a line of the text, at a column from 1;
// - serializing is idempotent after one round: for a fragment parsed in a
//   div context, with scripting (mode bit 4) or without it,
//   serialize(parse(s)) == s where s = serialize(parse(x)), and the two
//   trees are equal. WHATWG HTML 13.3 lists trees the parser itself can
//   build whose serialization parses differently; those inputs are skipped
//   (see round_trip_exempt), but for one, an HTML mglyph or malignmark in a
//   MathML text integration point, the trees are compared with the change
//   the standard makes (see parses_back_as_mathml).
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "encoding/encoding.h"
#include "fuzz_support.h"
#include "html/html.h"
#include "selectors/selectors.h"

namespace {

constexpr std::string_view program_selector =
    "div:nth-child(1)>div:nth-child(1)>h3:nth-child(3)>div:nth-child(1)>"
    "strong:nth-child(1)>a:nth-child(1)";

void check_links(const html::document& doc) {
  for (html::node_id n = 0; n < doc.size(); ++n) {
    html::node_id prev = html::no_node;
    for (html::node_id c = doc.first_child(n); c != html::no_node; c = doc.next_sibling(c)) {
      if (doc.parent(c) != n) fuzz::fail("child's parent is not the node");
      if (doc.previous_sibling(c) != prev) fuzz::fail("sibling links disagree");
      prev = c;
    }
    if (doc.last_child(n) != prev) fuzz::fail("last child is not the last of the children");
    const html::node_kind k = doc.kind(n);
    if ((k == html::node_kind::text || k == html::node_kind::comment) &&
        !fuzz::is_valid_utf8(doc.data(n))) {
      fuzz::fail("text or comment data is not UTF-8");
    }
    if (k == html::node_kind::element && doc.local_name(n).empty())
      fuzz::fail("element without a name");
  }
}

std::size_t element_position(const html::document& doc, html::node_id e) {
  std::size_t position = 1;
  for (html::node_id s = doc.previous_sibling(e); s != html::no_node; s = doc.previous_sibling(s)) {
    if (doc.kind(s) == html::node_kind::element) ++position;
  }
  return position;
}

// The program's selector as six parent steps, subject first.
std::vector<html::node_id> walk_program_selector(const html::document& doc) {
  struct step {
    std::string_view name;
    std::size_t position;
  };
  static constexpr step steps[] = {{"a", 1},  {"strong", 1}, {"div", 1},
                                   {"h3", 3}, {"div", 1},    {"div", 1}};
  std::vector<html::node_id> found;
  for (html::node_id n = 0; n < doc.size(); ++n) {
    if (doc.kind(n) != html::node_kind::element || doc.parent(n) == html::no_node) continue;
    html::node_id e = n;
    bool ok = true;
    for (std::size_t i = 0; i < 6 && ok; ++i) {
      if (i > 0) {
        e = doc.parent(e);
        if (e == html::no_node || doc.kind(e) != html::node_kind::element) {
          ok = false;
          break;
        }
      }
      ok = doc.local_name(e) == steps[i].name && element_position(doc, e) == steps[i].position;
    }
    if (ok) found.push_back(n);
  }
  return found;
}

void check_selection(const html::document& doc, std::string_view selector_text, bool program) {
  const auto list = selectors::parse(selector_text);
  if (!list) {
    if (program) fuzz::fail("the program's selector does not parse");
    return;
  }
  const std::vector<html::node_id> selected = selectors::select(*list, doc);
  std::vector<html::node_id> by_matches;
  for (html::node_id n = 0; n < doc.size(); ++n) {
    if (doc.kind(n) == html::node_kind::element && doc.parent(n) != html::no_node &&
        selectors::matches(*list, doc, n)) {
      by_matches.push_back(n);
    }
  }
  if (selected != by_matches) fuzz::fail("select() and matches() disagree", selector_text);
  if (program && selected != walk_program_selector(doc)) {
    fuzz::fail("selection differs from the six parent steps");
  }
  for (const html::node_id e : selected) {
    if (!fuzz::is_valid_utf8(html::inner_html(doc, e))) fuzz::fail("inner HTML is not UTF-8");
  }
}

bool has_ancestor(const html::document& doc, html::node_id n, html::tag t) {
  for (html::node_id p = doc.parent(n); p != html::no_node; p = doc.parent(p)) {
    if (doc.is(p, t)) return true;
  }
  return false;
}

// Trees the parser builds whose serialization cannot parse back the same
// (WHATWG HTML 13.3, the warning after the fragment serializing algorithm,
// and 13.2.3.5 preprocessing the input stream):
// - a text node or attribute value holding U+000D (from "&#13;"): written
//   as is, the parser reads CR as LF;
// - a pre, textarea or listing whose first text starts with a line feed:
//   the parser drops a line feed right after those start tags;
// - a plaintext element: nothing after its start tag is markup, so its end
//   tag and everything after it become its text;
// - a form inside a form: the form element pointer makes the parser ignore
//   a nested form start tag;
// - an a, p, li, button, heading... inside another of its kind, which the
//   parser builds when a table between them hides the outer one from the
//   "in scope" test (13.2.4.2); written out without the table in between,
//   the inner start tag closes the outer element; likewise an input, hr,
//   option or optgroup that a table let into a select;
// - a script whose text opens a script data escape ("<!--", 13.2.5.15): cut
//   off by the end of the input it may leave the tokenizer escaped or
//   double escaped, where the serialized "</script>" ends nothing;
// - a selectedcontent inside a select: its content is a copy the parser
//   makes at one moment of the parse;
// - adjacent text nodes (the adoption agency can leave two): they serialize
//   as one run and parse as one node, so only the tree comparison skips them.
struct exemptions {
  bool serialization = false;
  bool tree = false;
};

exemptions round_trip_exempt(const html::document& doc) {
  exemptions out;
  for (html::node_id n = 0; n < doc.size(); ++n) {
    const html::node_kind k = doc.kind(n);
    if (k == html::node_kind::text) {
      if (doc.data(n).find('\r') != std::string_view::npos) out.serialization = true;
      const html::node_id next = doc.next_sibling(n);
      if (next != html::no_node && doc.kind(next) == html::node_kind::text) out.tree = true;
    }
    if (k != html::node_kind::element) continue;
    for (const html::attribute& a : doc.attributes(n)) {
      if (a.value.find('\r') != std::string_view::npos) out.serialization = true;
    }
    if (doc.is(n, html::tag::pre) || doc.is(n, html::tag::textarea) ||
        doc.is(n, html::tag::listing)) {
      const html::node_id first = doc.first_child(n);
      if (first != html::no_node && doc.kind(first) == html::node_kind::text &&
          doc.data(first).starts_with('\n')) {
        out.serialization = true;
      }
    }
    if (doc.is(n, html::tag::plaintext)) out.serialization = true;
    if (doc.is(n, html::tag::script)) {
      for (html::node_id c = doc.first_child(n); c != html::no_node; c = doc.next_sibling(c)) {
        if (doc.kind(c) == html::node_kind::text &&
            doc.data(c).find("<!--") != std::string_view::npos) {
          out.serialization = true;
        }
      }
    }
    // clang-format off
    static constexpr html::tag closes_its_kind[] = {
        html::tag::a,  html::tag::nobr,   html::tag::button,   html::tag::p,      html::tag::li,
        html::tag::dd, html::tag::dt,     html::tag::form,     html::tag::option, html::tag::optgroup,
        html::tag::select};
    // clang-format on
    for (const html::tag t : closes_its_kind) {
      if (doc.is(n, t) && has_ancestor(doc, n, t)) out.serialization = true;
    }
    // An rb, rp, rt or rtc start tag with a ruby in scope generates implied
    // end tags: one the parser put inside a p (no ruby in scope then) closes
    // that p when parsed again below a ruby.
    if ((doc.is(n, html::tag::rb) || doc.is(n, html::tag::rp) || doc.is(n, html::tag::rt) ||
         doc.is(n, html::tag::rtc)) &&
        has_ancestor(doc, n, html::tag::ruby)) {
      const html::node_id parent = doc.parent(n);
      if (!doc.is(parent, html::tag::ruby) && !doc.is(parent, html::tag::rtc))
        out.serialization = true;
    }
    // With a select in scope an input start tag closes the select, and an
    // hr, option or optgroup start tag closes an open option or optgroup;
    // foster parenting puts them there when a table hides the select.
    if (has_ancestor(doc, n, html::tag::select)) {
      if (doc.is(n, html::tag::input)) out.serialization = true;
      if ((doc.is(n, html::tag::hr) || doc.is(n, html::tag::option) ||
           doc.is(n, html::tag::optgroup)) &&
          (has_ancestor(doc, n, html::tag::option) || has_ancestor(doc, n, html::tag::optgroup))) {
        out.serialization = true;
      }
    }
    // A selectedcontent holds a copy of its select's selected option made
    // when the parser pops that option; the adoption agency can take an
    // option off the stack without popping it, and a parse of the
    // serialization, where its end tag pops it, makes the copy.
    if (doc.is(n, html::tag::selectedcontent) && has_ancestor(doc, n, html::tag::select)) {
      out.serialization = true;
    }
    // A form start tag closes a p, but "in table" it is inserted wherever
    // the current node is, a p the table's foster parenting opened too.
    if (doc.is(n, html::tag::form) && has_ancestor(doc, n, html::tag::p)) out.serialization = true;
    // A dd or dt start tag closes an open dd or dt alike.
    if ((doc.is(n, html::tag::dd) || doc.is(n, html::tag::dt)) &&
        (has_ancestor(doc, n, html::tag::dd) || has_ancestor(doc, n, html::tag::dt))) {
      out.serialization = true;
    }
    static constexpr html::tag headings[] = {html::tag::h1, html::tag::h2, html::tag::h3,
                                             html::tag::h4, html::tag::h5, html::tag::h6};
    for (const html::tag t : headings) {
      if (!doc.is(n, t)) continue;
      for (const html::tag outer : headings) {
        if (has_ancestor(doc, n, outer)) out.serialization = true;
      }
    }
  }
  out.tree = out.tree || out.serialization;
  return out;
}

// 13.2.6, the tree construction dispatcher: a start tag goes to the rules of
// the insertion mode under a MathML text integration point (a MathML mi, mo,
// mn, ms or mtext) unless its name is "mglyph" or "malignmark"; those two go
// to the rules for parsing tokens in foreign content (13.2.6.5), which insert
// a foreign element in the namespace of the adjusted current node, MathML.
// The parser makes an HTML mglyph or malignmark the child of such an element
// by other routes (foster parenting out of a table in an mtext, the adoption
// agency), and then its serialization parses back as a MathML element, as it
// does for every conformant parser; the warning at the end of 13.3 allows
// it. Its content, parsed as foreign content the second time, may move.
bool parses_back_as_mathml(const html::document& doc, html::node_id n) {
  if (!doc.is(n, html::tag::mglyph) && !doc.is(n, html::tag::malignmark)) return false;
  const html::node_id p = doc.parent(n);
  constexpr auto mathml = html::element_namespace::mathml;
  return p != html::no_node &&
         (doc.is(p, html::tag::mi, mathml) || doc.is(p, html::tag::mo, mathml) ||
          doc.is(p, html::tag::mn, mathml) || doc.is(p, html::tag::ms, mathml) ||
          doc.is(p, html::tag::mtext, mathml));
}

bool has_element_child(const html::document& doc, html::node_id n) {
  for (html::node_id c = doc.first_child(n); c != html::no_node; c = doc.next_sibling(c)) {
    if (doc.kind(c) == html::node_kind::element) return true;
  }
  return false;
}

// The parsed nodes of a fragment in preorder, each with its depth.
std::vector<std::pair<html::node_id, std::size_t>> preorder(const html::document& doc) {
  std::vector<std::pair<html::node_id, std::size_t>> out;
  std::vector<std::pair<html::node_id, std::size_t>> stack;
  for (html::node_id c = doc.last_child(doc.fragment_root()); c != html::no_node;
       c = doc.previous_sibling(c))
    stack.emplace_back(c, 0);
  while (!stack.empty()) {
    const auto [n, depth] = stack.back();
    stack.pop_back();
    out.emplace_back(n, depth);
    for (html::node_id c = doc.last_child(n); c != html::no_node; c = doc.previous_sibling(c))
      stack.emplace_back(c, depth + 1);
  }
  return out;
}

// Node a of the first tree and node b of its serialization's parse are the
// same node; an element that parses back as MathML must come back as a
// MathML element of its name and attributes.
bool same_node(const html::document& first, html::node_id a, const html::document& second,
               html::node_id b) {
  if (first.kind(a) != second.kind(b) || first.data(a) != second.data(b)) return false;
  if (first.kind(a) == html::node_kind::element) {
    const html::element_namespace want =
        parses_back_as_mathml(first, a) ? html::element_namespace::mathml : first.element_ns(a);
    if (second.element_ns(b) != want || first.local_name(a) != second.local_name(b)) return false;
    const auto x = first.attributes(a), y = second.attributes(b);
    if (!std::equal(x.begin(), x.end(), y.begin(), y.end(), [](const auto& u, const auto& v) {
          return u.name == v.name && u.value == v.value && u.ns == v.ns;
        })) {
      return false;
    }
  }
  return true;
}

// `tree` parsed with `options`; `s` its serialization. Rounds: how many
// times the content of an element that parsed back as MathML has moved.
void check_parse_back(const html::document& tree, const std::string& s,
                      const html::parse_options& options, int round) {
  const exemptions exempt = round_trip_exempt(tree);
  if (exempt.serialization) return;
  const auto second = html::parse_fragment(s, "div", html::element_namespace::html, options);
  if (!second) fuzz::fail("fragment parse of a serialization failed");
  const std::string s2 = html::inner_html(*second, second->fragment_root());
  const auto a = preorder(tree), b = preorder(*second);
  // The first element that parses back as MathML with elements in it: from
  // its content on, the second parse reads foreign content.
  std::size_t moves = a.size();
  for (std::size_t i = 0; i < a.size() && moves == a.size(); ++i) {
    if (parses_back_as_mathml(tree, a[i].first) && has_element_child(tree, a[i].first)) moves = i;
  }
  const auto trees_agree = [&](std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      if (i >= b.size() || a[i].second != b[i].second ||
          !same_node(tree, a[i].first, *second, b[i].first)) {
        return false;
      }
    }
    return true;
  };
  const auto tree_changes = [&] {
    fuzz::fail("tree changes when its serialization is parsed",
               html::debug_dump(tree) + "\n----\n" + html::debug_dump(*second));
  };
  if (moves == a.size()) {
    if (s != s2) fuzz::fail("serialization changes when parsed again", s + "\n----\n" + s2);
    if (!exempt.tree && (a.size() != b.size() || !trees_agree(a.size()))) tree_changes();
    return;
  }
  // Up to that element the trees agree, and the tree parsed back is itself
  // a parse whose serialization must parse back the same.
  if (!exempt.tree && !trees_agree(moves + 1)) tree_changes();
  if (round < 4) check_parse_back(*second, s2, options, round + 1);
}

void check_round_trip(std::string_view text, bool scripting) {
  // With scripting noscript's content is raw text, written literally; without
  // it, elements and escaped text. Either parses back the same.
  const html::parse_options options{.scripting = scripting};
  const auto first = html::parse_fragment(text, "div", html::element_namespace::html, options);
  if (!first) fuzz::fail("fragment parse failed");
  check_links(*first);
  const std::string s1 = html::inner_html(*first, first->fragment_root());
  if (!fuzz::is_valid_utf8(s1)) fuzz::fail("serialization is not UTF-8");
  check_parse_back(*first, s1, options, 0);
}

void check_error_reports(std::string_view text, const html::document& plain) {
  std::size_t lines = 1;
  for (std::size_t i = 0; i != text.size(); ++i)
    lines += text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
  std::size_t reported = 0;
  html::parse_options options;
  options.on_error = [&](const html::parse_error_info& e) {
    ++reported;
    if (e.line < 1 || e.line > lines || e.column < 1) fuzz::fail("parse error outside the text");
    if (html::describe(e.kind) == "unknown-parse-error") fuzz::fail("parse error without a code");
  };
  const auto doc = html::parse_document(text, options);
  if (!doc) fuzz::fail("document parse failed");
  if (doc->parse_error_count() != reported) fuzz::fail("a parse error counted is not reported");
  if (doc->parse_error_count() < plain.parse_error_count())
    fuzz::fail("fewer errors when they are reported");
  if (html::debug_dump(*doc) != html::debug_dump(plain))
    fuzz::fail("reporting errors changes the tree");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view rest = fuzz::as_text(data + 1, size - 1);
  std::string_view selector_text = program_selector;
  const bool program = (data[0] & 1) == 0;
  if (!program) {
    const std::size_t eol = rest.find('\n');
    selector_text = rest.substr(0, eol);
    rest = eol == std::string_view::npos ? std::string_view{} : rest.substr(eol + 1);
  }
  // Page text is always UTF-8: the fetch decodes every body to it.
  const std::string text = encoding::decode_without_bom(rest, encoding::encoding::utf_8);

  const auto doc = html::parse_document(text);
  if (!doc) fuzz::fail("document parse failed");
  check_links(*doc);
  check_selection(*doc, selector_text, program);
  // Inner HTML of the first elements, whatever their place.
  std::size_t budget = 64;
  for (html::node_id n = 0; n < doc->size() && budget > 0; ++n) {
    if (doc->kind(n) != html::node_kind::element) continue;
    --budget;
    if (!fuzz::is_valid_utf8(html::inner_html(*doc, n))) fuzz::fail("inner HTML is not UTF-8");
  }
  (void)html::debug_dump(*doc);
  if (data[0] & 2) check_error_reports(text, *doc);

  check_round_trip(text, (data[0] & 4) != 0);
  return 0;
}
