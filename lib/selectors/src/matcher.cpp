// Right-to-left matching (Selectors Level 4, 17 "Evaluating selectors"): the
// subject compound first, then up the parent chain one combinator at a time.
#include <algorithm>
#include <limits>

#include "infra/infra.h"
#include "selectors/selectors.h"

namespace selectors {
namespace {

// A compound's type name, resolved once per select() so the per-element test
// is an integer compare wherever the name is interned.
struct prepared_compound {
  const compound_selector* compound;
  html::tag tag;  // interned id of the lower-cased name, or unknown
  std::string lower_name;
  // The name is interned and already lower case. Then the element's tag id
  // alone decides, in every namespace: an HTML element matches the
  // lower-cased name, any other its exact name, and both are that same
  // interned name (a tree gives each element the id of its local name).
  bool by_tag_id = false;
};

bool is_element(const html::document& doc, html::node_id n) {
  return n != html::no_node && doc.kind(n) == html::node_kind::element;
}

// 1-based index among the parent's element children (element siblings only).
// Counting stops once `limit` is passed: a position test for B = 1 only asks
// whether any element sibling precedes.
std::int64_t element_index(const html::document& doc, html::node_id n, std::int64_t limit) {
  std::int64_t index = 1;
  for (html::node_id s = doc.previous_sibling(n); s != html::no_node && index <= limit;
       s = doc.previous_sibling(s))
    if (doc.kind(s) == html::node_kind::element) ++index;
  return index;
}

bool name_matches(const prepared_compound& p, const html::document& doc, html::node_id n) {
  if (p.by_tag_id) return doc.tag_id(n) == p.tag;  // unknown for non-elements
  const std::string& name = p.compound->type_name;
  if (name.empty()) return true;  // "*"
  // HTML elements match the type selector in ASCII case-insensitive form
  // (Selectors Level 4, 5.1); other namespaces match it exactly. The
  // namespace itself plays no part: there is no default namespace.
  if (doc.element_ns(n) == html::element_namespace::html) {
    if (p.tag != html::tag::unknown) return doc.tag_id(n) == p.tag;
    return doc.local_name(n) == p.lower_name;
  }
  return doc.local_name(n) == name;
}

bool positions_match(const compound_selector& c, const html::document& doc, html::node_id n) {
  if (c.positions.empty()) return true;
  // The element's index, counted once for all of the compound's tests and
  // only as far as the largest test needs.
  std::int64_t limit = 0;
  for (const an_plus_b& p : c.positions)
    limit = p.a == 0 ? std::max(limit, p.b) : std::numeric_limits<std::int64_t>::max();
  const std::int64_t index = element_index(doc, n, limit);
  return std::all_of(c.positions.begin(), c.positions.end(),
                     [&](const an_plus_b& p) { return p.matches(index); });
}

bool compound_matches(const prepared_compound& p, const html::document& doc, html::node_id n) {
  return name_matches(p, doc, n) && positions_match(*p.compound, doc, n);
}

// Whether compounds[0..i] match with compounds[i] at element n.
// NOLINTNEXTLINE(misc-no-recursion): as deep as the selector's compounds, never the tree.
bool matches_from(const complex_selector& s, const std::vector<prepared_compound>& prepared,
                  std::size_t i, const html::document& doc, html::node_id n) {
  if (!compound_matches(prepared[i], doc, n)) return false;
  if (i == 0) return true;
  html::node_id up = doc.parent(n);
  if (s.combinators[i - 1] == combinator::child)
    return is_element(doc, up) && matches_from(s, prepared, i - 1, doc, up);
  for (; is_element(doc, up); up = doc.parent(up))
    if (matches_from(s, prepared, i - 1, doc, up)) return true;
  return false;
}

std::vector<std::vector<prepared_compound>> prepare(const selector_list& list) {
  std::vector<std::vector<prepared_compound>> prepared;
  prepared.reserve(list.selectors.size());
  for (const complex_selector& s : list.selectors) {
    auto& compounds = prepared.emplace_back();
    for (const compound_selector& c : s.compounds) {
      std::string lower = infra::ascii_lowercase(c.type_name);
      const html::tag id = html::lookup_tag(lower);
      const bool by_tag_id = id != html::tag::unknown && lower == c.type_name;
      compounds.push_back({&c, id, std::move(lower), by_tag_id});
    }
  }
  return prepared;
}

bool matches_prepared(const selector_list& list,
                      const std::vector<std::vector<prepared_compound>>& prepared,
                      const html::document& doc, html::node_id element) {
  for (std::size_t k = 0; k < list.selectors.size(); ++k) {
    const complex_selector& s = list.selectors[k];
    // The subject's name first: for most elements it is the only test made.
    if (!name_matches(prepared[k].back(), doc, element)) continue;
    if (!is_element(doc, element) || doc.parent(element) == html::no_node) return false;
    if (matches_from(s, prepared[k], s.compounds.size() - 1, doc, element)) return true;
  }
  return false;
}

}  // namespace

bool matches(const selector_list& list, const html::document& doc, html::node_id element) {
  return matches_prepared(list, prepare(list), doc, element);
}

std::vector<html::node_id> select(const selector_list& list, const html::document& doc) {
  const auto prepared = prepare(list);
  std::vector<html::node_id> selected;
  const auto count = static_cast<html::node_id>(doc.size());
  for (html::node_id n = 0; n < count; ++n) {
    // The subjects' names first, here in the loop: for most nodes that one
    // test is all the work.
    bool named = false;
    for (const auto& compounds : prepared) named = named || name_matches(compounds.back(), doc, n);
    if (named && matches_prepared(list, prepared, doc, n)) selected.push_back(n);
  }
  return selected;
}

}  // namespace selectors
