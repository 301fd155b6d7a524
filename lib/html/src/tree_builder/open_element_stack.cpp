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
#include <iterator>

namespace html {

void open_element_stack::grow_links(std::size_t nodes) {
  // In the tree's block memory: past a few MiB, in huge pages, grown in
  // place and kept for the next document.
  places_.resize(nodes, 0);
  links_.resize_for_overwrite(nodes);  // a node's links are set as it is pushed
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
  const node_id below = below_of(n);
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
  foreign_counts_.add(lowercase_hash(local_name));
}

void open_element_stack::count_foreign_elements() {
  if (counting_foreign_) return;
  counting_foreign_ = true;
  for (node_id n : elements_) {
    if (n != no_node && nodes_[n].ns != element_namespace::html) count_foreign(nodes_[n].str);
  }
}

void open_element_stack::uncount_foreign(std::string_view local_name) {
  foreign_counts_.remove(lowercase_hash(local_name));
}

void open_element_stack::unlink_anywhere(node_id n) {
  const node_record& r = nodes_[n];
  if (r.ns == element_namespace::html) {
    const auto t = static_cast<std::size_t>(r.name_tag);
    if (r.name_tag == tag::unknown) {
      unlink_unknown(n, r.str);
    } else {
      const node_id above = links_[n].above;
      const node_id below = below_of(n);
      if (above != no_node) links_[above].below = below;
      if (below != no_node) {
        links_[below].above = above;
      } else {
        last_[t] = above;
      }
    }
  } else if (counting_foreign_) {
    uncount_foreign(r.str);
  }
  if (const std::uint8_t k = kinds_of(r); k != 0) {
    // Only the form and head elements are special and leave from the
    // middle of the stack; they are near the end of these lists.
    auto drop = [n](block_array<node_id>& list) {
      using back_to_front = std::reverse_iterator<const node_id*>;
      list.erase(std::find(back_to_front(list.end()), back_to_front(list.begin()), n).base() - 1);
    };
    if (k & kind_special) drop(specials_);
    if (k & kind_boundary) drop(boundaries_);
    if (k & kind_list_stopper) drop(list_stoppers_);
    if (k & kind_may_stay_open) --may_stay_open_;
  }
}

void open_element_stack::link_in_place(node_id fresh, node_id above, node_id below) {
  const node_record& r = nodes_[fresh];
  if (r.ns == element_namespace::html) {
    const auto t = static_cast<std::size_t>(r.name_tag);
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
  } else if (counting_foreign_) {
    count_foreign(r.str);
  }
  if (const std::uint8_t k = kinds_of(r); k != 0) [[unlikely]] {
    // Clones of formatting elements are never special; a special one would
    // go into the lists by its place.
    auto put = [this, fresh](block_array<node_id>& list) {
      auto at = std::upper_bound(list.begin(), list.end(), places_[fresh],
                                 [this](std::uint32_t i, node_id e) { return i < places_[e]; });
      list.insert(at, fresh);
    };
    if (k & kind_special) put(specials_);
    if (k & kind_boundary) put(boundaries_);
    if (k & kind_list_stopper) put(list_stoppers_);
    if (k & kind_may_stay_open) ++may_stay_open_;
  }
}

node_id open_element_stack::last_named(tag t, std::string_view local_name) const {
  if (t != tag::unknown) return last(t);
  if (unknown_last_.empty()) return no_node;
  auto it = unknown_last_.find(local_name);
  return it == unknown_last_.end() ? no_node : it->second;
}

node_id open_element_stack::first_special_below(std::size_t index) const {
  // Mostly one of the next few elements; else a search of the specials.
  if (specials_.empty() || places_[specials_.back()] <= index + 1) return no_node;
  for (std::size_t i = index + 1; i < elements_.size() && i <= index + 4; ++i) {
    if (elements_[i] == no_node) continue;
    const node_record& r = nodes_[elements_[i]];
    if (tag_sets::is_special(r.ns, r.name_tag)) return elements_[i];
  }
  auto it = std::upper_bound(specials_.begin(), specials_.end(), index + 1,
                             [this](std::size_t place, node_id e) { return place < places_[e]; });
  return it == specials_.end() ? no_node : *it;
}

node_id open_element_stack::element_above_slot(std::size_t index, int nth) const {
  if (index == slot_count()) {
    // From the top: the nth element.
    for (node_id e : elements_) {
      if (e != no_node && --nth == 0) return e;
    }
    return no_node;
  }
  while (index-- > 0) {
    if (elements_[index] != no_node && --nth == 0) return elements_[index];
  }
  return no_node;
}

void open_element_stack::drop_trailing_holes() {
  while (elements_.back() == no_node) {
    elements_.pop_back();
    --holes_;
  }
}

void open_element_stack::compact() {
  if (holes_ < 64 || 2 * holes_ <= elements_.size()) return;  // not yet
  std::size_t to = 0;
  for (node_id e : elements_) {
    if (e == no_node) continue;
    elements_[to] = e;
    places_[e] = static_cast<std::uint32_t>(++to);
  }
  elements_.resize_for_overwrite(to);
  holes_ = 0;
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
  if (!has(t)) return;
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
  const std::size_t i = places_[n] - 1;
  unlink_anywhere(n);
  places_[n] = 0;
  if (i + 1 == elements_.size()) {
    elements_.pop_back();
    if (holes_ != 0) drop_trailing_holes();
    return;
  }
  // A hole, not a shift of every element below (push squeezes them out).
  elements_[i] = no_node;
  ++holes_;
}

void open_element_stack::replace(std::size_t index, node_id fresh) {
  const node_id old = elements_[index];
  // fresh has old's name: it takes old's place among the elements of it.
  const node_id above = links_[old].above, below = below_of(old);
  unlink_anywhere(old);
  places_[old] = 0;
  make_room_for(fresh);
  elements_[index] = fresh;
  places_[fresh] = static_cast<std::uint32_t>(index + 1);
  link_in_place(fresh, above, below);
}

void open_element_stack::move_below(node_id removed, node_id fresh, node_id existing) {
  const std::size_t from = places_[removed] - 1, to = places_[existing] - 1;
  // The nearest elements of removed's name above and below fresh's place:
  // those around removed, unless one of the elements between, which move
  // up, has the name.
  node_id above = links_[removed].above, below = below_of(removed);
  const node_record& r = nodes_[removed];
  unlink_anywhere(removed);
  places_[removed] = 0;
  for (std::size_t j = from; j < to; ++j) {
    const node_id e = elements_[j + 1];
    elements_[j] = e;
    if (e == no_node) continue;
    places_[e] = static_cast<std::uint32_t>(j + 1);
    const node_record& er = nodes_[e];
    if (er.ns == element_namespace::html && r.ns == element_namespace::html &&
        er.name_tag == r.name_tag && er.str == r.str) {
      above = e;
      below = below_of(e);
    }
  }
  make_room_for(fresh);
  elements_[to] = fresh;
  places_[fresh] = static_cast<std::uint32_t>(to + 1);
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
