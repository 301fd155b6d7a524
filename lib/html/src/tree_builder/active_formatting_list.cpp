// WHATWG HTML, 13.2.4.4 The list of active formatting elements.
#include "tree_builder/active_formatting_list.h"

#include <algorithm>
#include <string_view>

#include "tree_builder/fnv1a.h"

namespace html {

namespace {
// The bytes of s, then a separator no UTF-8 byte equals.
std::uint64_t mix(std::uint64_t h, std::string_view s) {
  return fnv1a::step(fnv1a::over(h, s), 0xff);
}
}  // namespace

// Order-independent over the attributes, as the comparison is.
std::uint64_t active_formatting_list::element_signature(node_id n) const {
  const node_record& r = nodes_[n];
  std::uint64_t h = mix(fnv1a::offset_basis ^ static_cast<std::uint64_t>(r.ns), r.str);
  std::uint64_t attributes = 0;
  for (std::uint32_t i = 0; i < r.attributes.count; ++i) {
    const attribute& a = attrs_[r.attributes.begin + i];
    attributes += mix(mix(fnv1a::offset_basis + static_cast<std::uint64_t>(a.ns), a.name), a.value);
  }
  return (h ^ (attributes * 0x9e3779b97f4a7c15ull) ^ r.attributes.count) | 1;
}

void active_formatting_list::sign_entries_named(tag t) {
  signed_[static_cast<std::size_t>(t)] = true;
  for (entry& e : entries_) {
    if (e.element != no_node && e.signature == 0 && nodes_[e.element].name_tag == t) {
      e.signature = element_signature(e.element);
      signature_counts_.add(e.signature);
    }
  }
}

// Same tag name, namespace and attributes (in any order), as the Noah's Ark
// clause compares elements.
bool active_formatting_list::same_name_namespace_and_attributes(node_id a, node_id b) const {
  const node_record& x = nodes_[a];
  const node_record& y = nodes_[b];
  if (x.name_tag != y.name_tag || x.ns != y.ns || x.attributes.count != y.attributes.count ||
      x.str != y.str) {
    return false;
  }
  for (std::uint32_t i = 0; i < x.attributes.count; ++i) {
    const attribute& ax = attrs_[x.attributes.begin + i];
    bool found = false;
    for (std::uint32_t j = 0; j < y.attributes.count; ++j) {
      const attribute& ay = attrs_[y.attributes.begin + j];
      if (ax.name == ay.name && ax.ns == ay.ns) {
        found = ax.value == ay.value;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

void active_formatting_list::mark(node_id element) {
  // Marks for every node id up to the reserved room at once, rather than
  // growing a node at a time.
  if (element >= listed_.size())
    listed_.resize(std::max<std::size_t>(element + 1, listed_.capacity()));
  listed_[element] = 1;
}

void active_formatting_list::add(std::size_t index, node_id element, std::uint64_t signature) {
  entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(index), entry{element, signature});
  mark(element);
  ++name_counts_[static_cast<std::size_t>(nodes_[element].name_tag)];
  if (signature != 0) signature_counts_.add(signature);
}

void active_formatting_list::erase(std::size_t index) {
  const entry e = entries_[index];
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
  if (e.element == no_node) return;
  listed_[e.element] = 0;
  --name_counts_[static_cast<std::size_t>(nodes_[e.element].name_tag)];
  if (e.signature != 0) signature_counts_.remove(e.signature);
}

std::size_t active_formatting_list::index_of(node_id n) const {
  for (std::size_t i = entries_.size(); i-- > 0;) {
    if (entries_[i].element == n) return i;
  }
  return entries_.size();
}

void active_formatting_list::push(node_id element) {
  // Noah's Ark: at most three equal elements after the last marker. The scan
  // runs only when the list holds three elements of this signature, and it
  // stops at the third match found, so pushes stay cheap however long the
  // list grows. Signatures are only worked out once three entries of the
  // element's name are in the list.
  int matches = 0;
  std::size_t earliest = entries_.size();
  const auto name = static_cast<std::size_t>(nodes_[element].name_tag);
  if (name_counts_[name] >= 3 && !signed_[name]) sign_entries_named(nodes_[element].name_tag);
  const std::uint64_t signature = signed_[name] ? element_signature(element) : 0;
  const bool may_have_three = name_counts_[name] >= 3 && signature_counts_.count(signature) >= 3;
  for (std::size_t i = may_have_three ? entries_.size() : 0; i-- > 0;) {
    node_id e = entries_[i].element;
    if (e == no_node) break;
    if (nodes_[e].name_tag != nodes_[element].name_tag) continue;
    if (same_name_namespace_and_attributes(e, element)) {
      earliest = i;
      if (++matches == 3) break;
    }
  }
  if (matches == 3) erase(earliest);
  add(entries_.size(), element, signature);
}

void active_formatting_list::clear_to_last_marker() {
  while (!entries_.empty()) {
    const bool marker = entries_.back().element == no_node;
    erase(entries_.size() - 1);
    if (marker) return;
  }
}

void active_formatting_list::remove(node_id element) {
  if (contains(element)) erase(index_of(element));
}

node_id active_formatting_list::last_after_marker(tag t) const {
  if (name_counts_[static_cast<std::size_t>(t)] == 0) return no_node;
  for (std::size_t i = entries_.size(); i-- > 0;) {
    node_id e = entries_[i].element;
    if (e == no_node) return no_node;
    const node_record& r = nodes_[e];
    if (r.name_tag == t && r.ns == element_namespace::html) return e;
  }
  return no_node;
}

void active_formatting_list::replace(std::size_t index, node_id clone) {
  listed_[entries_[index].element] = 0;
  entries_[index].element = clone;
  mark(clone);
}

void active_formatting_list::insert(std::size_t index, node_id element) {
  add(index, element,
      signed_[static_cast<std::size_t>(nodes_[element].name_tag)] ? element_signature(element) : 0);
}

}  // namespace html
