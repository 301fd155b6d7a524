// WHATWG HTML, 13.2.4.3 The stack of open elements.
#include "tree_builder/open_element_stack.h"

#include <algorithm>

#include "tree_builder/tag_sets.h"

namespace html {

void open_element_stack::account_unknown(std::string_view local_name, int delta) {
  if (delta > 0) {
    ++unknown_counts_[local_name];
  } else if (auto it = unknown_counts_.find(local_name);
             it != unknown_counts_.end() && --it->second == 0) {
    unknown_counts_.erase(it);
  }
}

void open_element_stack::mark_open_beyond_room(node_id n) {
  // Marks for every node id up to the reserved room at once, rather than
  // growing a node at a time.
  open_.resize(std::max<std::size_t>(n + 1, open_.capacity()));
}

bool open_element_stack::may_contain(tag t, std::string_view local_name) const {
  if (t != tag::unknown) return count(t) != 0;
  return count(tag::unknown) != 0 && unknown_counts_.contains(local_name);
}

std::size_t open_element_stack::index_of(node_id n) const {
  for (std::size_t i = elements_.size(); i-- > 0;) {
    if (elements_[i] == n) return i;
  }
  return elements_.size();
}

bool open_element_stack::is_html_one_of(node_id n, std::initializer_list<tag> names) const {
  const node_record& r = nodes_[n];
  if (r.ns != element_namespace::html) return false;
  for (tag t : names) {
    if (r.name_tag == t) return true;
  }
  return false;
}

void open_element_stack::pop_until(tag t) {
  if (count(t) == 0) return;
  while (!elements_.empty()) {
    bool done = is_html(elements_.back(), t);
    pop();
    if (done) return;
  }
}

void open_element_stack::pop_until_node(node_id n) {
  if (!contains(n)) return;
  while (!elements_.empty()) {
    bool done = elements_.back() == n;
    pop();
    if (done) return;
  }
}

void open_element_stack::pop_until_one_of(std::initializer_list<tag> names) {
  while (!elements_.empty()) {
    bool done = is_html_one_of(elements_.back(), names);
    pop();
    if (done) return;
  }
}

void open_element_stack::pop_while_current_is_not(std::initializer_list<tag> names) {
  while (!elements_.empty() && !is_html_one_of(elements_.back(), names)) pop();
}

void open_element_stack::remove(node_id n) {
  std::size_t i = index_of(n);
  if (i == elements_.size()) return;
  elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(i));
  account(n, -1);
}

void open_element_stack::replace(std::size_t index, node_id fresh) {
  account(elements_[index], -1);
  elements_[index] = fresh;
  account(fresh, +1);
}

void open_element_stack::insert_below(node_id existing, node_id n) {
  elements_.insert(elements_.begin() + static_cast<std::ptrdiff_t>(index_of(existing) + 1), n);
  account(n, +1);
}

bool open_element_stack::has_in_specific_scope(tag t, scope kind) const {
  if (count(t) == 0) return false;
  for (std::size_t i = elements_.size(); i-- > 0;) {
    const node_record& r = nodes_[elements_[i]];
    if (r.ns == element_namespace::html) {
      if (r.name_tag == t) return true;
      if (kind == scope::table) {
        if (tag_sets::has(r.name_tag, tag_sets::table_scope_boundary)) return false;
        continue;
      }
      if (tag_sets::has(r.name_tag, tag_sets::scope_boundary)) return false;
      if (kind == scope::list_item && (r.name_tag == tag::ol || r.name_tag == tag::ul))
        return false;
      if (kind == scope::button && r.name_tag == tag::button) return false;
    } else if (kind != scope::table && tag_sets::is_special(r.ns, r.name_tag)) {
      // The MathML and SVG boundaries are exactly their special elements.
      return false;
    }
  }
  return false;
}

bool open_element_stack::has_node_in_scope(node_id target) const {
  if (!contains(target)) return false;
  for (std::size_t i = elements_.size(); i-- > 0;) {
    if (elements_[i] == target) return true;
    const node_record& r = nodes_[elements_[i]];
    if (r.ns == element_namespace::html ? tag_sets::has(r.name_tag, tag_sets::scope_boundary)
                                        : tag_sets::is_special(r.ns, r.name_tag)) {
      return false;
    }
  }
  return false;
}

bool open_element_stack::has_heading_in_scope() const {
  if (count(tag::h1) + count(tag::h2) + count(tag::h3) + count(tag::h4) + count(tag::h5) +
          count(tag::h6) ==
      0) {
    return false;
  }
  for (std::size_t i = elements_.size(); i-- > 0;) {
    const node_record& r = nodes_[elements_[i]];
    if (r.ns == element_namespace::html) {
      if (tag_sets::is_heading(r.name_tag)) return true;
      if (tag_sets::has(r.name_tag, tag_sets::scope_boundary)) return false;
    } else if (tag_sets::is_special(r.ns, r.name_tag)) {
      return false;
    }
  }
  return false;
}

void open_element_stack::generate_implied_end_tags(tag except) {
  while (!elements_.empty()) {
    const node_record& r = nodes_[elements_.back()];
    if (r.ns != element_namespace::html || r.name_tag == except ||
        !tag_sets::has(r.name_tag, tag_sets::implied_end)) {
      return;
    }
    pop();
  }
}

void open_element_stack::generate_all_implied_end_tags_thoroughly() {
  while (!elements_.empty()) {
    const node_record& r = nodes_[elements_.back()];
    if (r.ns != element_namespace::html ||
        !tag_sets::has(r.name_tag, tag_sets::implied_end_thorough))
      return;
    pop();
  }
}

}  // namespace html
