// WHATWG HTML, 13.2.4.3 The stack of open elements.
//
// Besides the elements in order, the stack keeps what the rules look for
// as it pushes and pops: per node its place, per name the lowest open HTML
// element of that name (and, per element, the next one of its name above
// and below), and the open special elements and scope boundaries in order.
// The scope tests, the "li", "dd" and "dt" start tags, "any other end tag",
// resetting the insertion mode and foster parenting then compare two
// places rather than walk the stack, and a deep stack costs nothing per
// token.
#include "tree_builder/open_element_stack.h"

#include <algorithm>

namespace html {

void open_element_stack::make_room_for(node_id n) {
  // Room for every node id up to the reserved capacity at once, rather than
  // growing a node at a time.
  links_.resize(std::max<std::size_t>(n + 1, links_.capacity()));
}

void open_element_stack::link_unknown(node_id n, std::string_view local_name) {
  auto [it, added] = unknown_last_.try_emplace(local_name, n);
  links_[n].above = added ? no_node : it->second;
  links_[n].below = no_node;
  if (!added) {
    links_[it->second].below = n;
    it->second = n;
  }
}

void open_element_stack::unlink_unknown(node_id n, std::string_view local_name) {
  const node_id above = links_[n].above;
  const node_id below = links_[n].below;
  if (above != no_node) links_[above].below = below;
  if (below != no_node) {
    links_[below].above = above;
  } else if (above != no_node) {
    unknown_last_.find(local_name)->second = above;
  } else {
    unknown_last_.erase(local_name);
  }
}

void open_element_stack::count_foreign(std::string_view local_name) {
  ++foreign_counts_[lowercase_hash(local_name)];
}

void open_element_stack::uncount_foreign(std::string_view local_name) {
  auto it = foreign_counts_.find(lowercase_hash(local_name));
  if (--it->second == 0) foreign_counts_.erase(it);
}

void open_element_stack::unlink_anywhere(node_id n) {
  const node_record& r = nodes_[n];
  if (r.ns == element_namespace::html) {
    const auto t = static_cast<std::size_t>(r.name_tag);
    --counts_[t];
    if (r.name_tag == tag::unknown) {
      unlink_unknown(n, r.str);
    } else {
      const node_id above = links_[n].above;
      const node_id below = links_[n].below;
      if (above != no_node) links_[above].below = below;
      if (below != no_node) {
        links_[below].above = above;
      } else {
        last_[t] = above;
      }
    }
  } else {
    uncount_foreign(r.str);
  }
  if (const std::uint8_t k = kinds_of(r); k != 0) {
    // Only the form and head elements are special and leave from the
    // middle of the stack; they are near the end of these lists.
    auto drop = [n](std::vector<node_id>& list) {
      list.erase(std::find(list.rbegin(), list.rend(), n).base() - 1);
    };
    if (k & kind_special) drop(specials_);
    if (k & kind_boundary) drop(boundaries_);
    if (k & kind_list_stopper) drop(list_stoppers_);
  }
}

void open_element_stack::link_in_place(node_id fresh, node_id above, node_id below) {
  const node_record& r = nodes_[fresh];
  if (r.ns == element_namespace::html) {
    const auto t = static_cast<std::size_t>(r.name_tag);
    ++counts_[t];
    links_[fresh].above = above;
    links_[fresh].below = below;
    if (above != no_node) links_[above].below = fresh;
    if (below != no_node) {
      links_[below].above = fresh;
    } else if (r.name_tag == tag::unknown) {
      unknown_last_[r.str] = fresh;
    } else {
      last_[t] = fresh;
    }
  } else {
    count_foreign(r.str);
  }
  if (const std::uint8_t k = kinds_of(r); k != 0) [[unlikely]] {
    // Clones of formatting elements are never special; a special one would
    // go into the lists by its place.
    auto put = [this, fresh](std::vector<node_id>& list) {
      auto at = std::upper_bound(list.begin(), list.end(), links_[fresh].index,
                                 [this](std::uint32_t i, node_id e) { return i < links_[e].index; });
      list.insert(at, fresh);
    };
    if (k & kind_special) put(specials_);
    if (k & kind_boundary) put(boundaries_);
    if (k & kind_list_stopper) put(list_stoppers_);
  }
}

bool open_element_stack::may_contain(tag t, std::string_view local_name) const {
  if (t != tag::unknown) return count(t) != 0;
  return count(tag::unknown) != 0 && unknown_last_.contains(local_name);
}

node_id open_element_stack::last_named(tag t, std::string_view local_name) const {
  if (t != tag::unknown) return last(t);
  if (count(tag::unknown) == 0) return no_node;
  auto it = unknown_last_.find(local_name);
  return it == unknown_last_.end() ? no_node : it->second;
}

node_id open_element_stack::first_special_below(std::size_t index) const {
  auto it = std::upper_bound(specials_.begin(), specials_.end(), index,
                             [this](std::size_t i, node_id e) { return i < links_[e].index; });
  return it == specials_.end() ? no_node : *it;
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
  if (!contains(n)) return;
  const std::size_t i = links_[n].index;
  unlink_anywhere(n);
  links_[n].index = not_open;
  elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(i));
  for (std::size_t j = i; j < elements_.size(); ++j) links_[elements_[j]].index = j;
}

void open_element_stack::replace(std::size_t index, node_id fresh) {
  const node_id old = elements_[index];
  // fresh has old's name: it takes old's place among the elements of it.
  const node_id above = links_[old].above, below = links_[old].below;
  unlink_anywhere(old);
  links_[old].index = not_open;
  if (fresh >= links_.size()) make_room_for(fresh);
  elements_[index] = fresh;
  links_[fresh].index = static_cast<std::uint32_t>(index);
  link_in_place(fresh, above, below);
}

void open_element_stack::move_below(node_id removed, node_id fresh, node_id existing) {
  const std::size_t from = links_[removed].index, to = links_[existing].index;
  // The nearest elements of removed's name above and below fresh's place:
  // those around removed, unless one of the elements between, which move
  // up, has the name.
  node_id above = links_[removed].above, below = links_[removed].below;
  const node_record& r = nodes_[removed];
  unlink_anywhere(removed);
  links_[removed].index = not_open;
  for (std::size_t j = from; j < to; ++j) {
    const node_id e = elements_[j + 1];
    elements_[j] = e;
    links_[e].index = static_cast<std::uint32_t>(j);
    const node_record& er = nodes_[e];
    if (er.ns == element_namespace::html && r.ns == element_namespace::html &&
        er.name_tag == r.name_tag && er.str == r.str) {
      above = e;
      below = links_[e].below;
    }
  }
  if (fresh >= links_.size()) make_room_for(fresh);
  elements_[to] = fresh;
  links_[fresh].index = static_cast<std::uint32_t>(to);
  link_in_place(fresh, above, below);
}

bool open_element_stack::has_heading_in_scope() const {
  node_id lowest = no_node;
  for (tag h : {tag::h1, tag::h2, tag::h3, tag::h4, tag::h5, tag::h6})
    lowest = lowest_of(lowest, last(h));
  return at_or_below(lowest, scope_limit());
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
