// WHATWG HTML, 13.2.4.3 The stack of open elements, and 13.2.4.1 resetting
// the insertion mode. A count of open HTML elements per interned name lets
// the scope tests answer "no" at once when no such element is open, which
// keeps deeply nested input linear.
#include <algorithm>

#include "tree_builder/tag_sets.h"
#include "tree_builder/tree_builder.h"

namespace html {

// In the fragment case, while only the html root is open, the context element stands in for it as
// the adjusted current node; otherwise this is the top of the stack.
node_id tree_builder::adjusted_current_node() const {
  if (context_ != no_node && open_.size() == 1) return context_;
  return current_node();
}

// Counts only HTML-namespace elements, per interned tag, plus a per-name map for tag::unknown, so
// a foreign element with the same local name never affects the scope shortcuts. Adding the uint32
// conversion of -1 wraps around and subtracts one.
void tree_builder::count_open(node_id n, int delta) {
  const node_record& r = rec(n);
  if (r.ns != element_namespace::html) return;
  open_counts_[static_cast<std::size_t>(r.name_tag)] += static_cast<std::uint32_t>(delta);
  if (r.name_tag != tag::unknown) return;
  if (delta > 0) {
    ++unknown_open_counts_[r.str];
  } else if (auto it = unknown_open_counts_.find(r.str); it != unknown_open_counts_.end() && --it->second == 0) {
    unknown_open_counts_.erase(it);
  }
}

// A false result is exact; true only means a match may be open. For unknown names, both the
// unknown total and the per-name map must agree.
bool tree_builder::may_be_open(tag t, std::string_view name) const {
  if (t != tag::unknown) return open_count(t) != 0;
  return open_count(tag::unknown) != 0 && unknown_open_counts_.contains(name);
}

// Each push must be undone by pop_open or remove_open, or flag_open and the counts drift from what
// open_ holds.
void tree_builder::push_open(node_id n) {
  open_.push_back(n);
  flags_[n] |= flag_open;
  count_open(n, +1);
}

void tree_builder::pop_open() {
  node_id n = open_.back();
  open_.pop_back();
  flags_[n] &= static_cast<std::uint8_t>(~flag_open);
  count_open(n, -1);
  // Runs after the flag and counts are cleared, so the option is already off the stack when its
  // content is cloned.
  if (rec(n).ns == element_namespace::html && rec(n).name_tag == tag::option) {
    maybe_clone_option_into_selectedcontent(n);
  }
}

void tree_builder::pop_until(tag t) {
  // With no HTML element of that tag open, nothing is popped; otherwise it pops up to and
  // including the topmost one. For example, html, body, p, b with t = p pops b, then p.
  if (open_count(t) == 0) return;
  while (!open_.empty()) {
    bool done = is_html(open_.back(), t);
    pop_open();
    if (done) return;
  }
}

void tree_builder::pop_until_node(node_id n) {
  // A node that is not open leaves the stack unchanged, instead of emptying it.
  if (!in_open(n)) return;
  while (!open_.empty()) {
    bool done = open_.back() == n;
    pop_open();
    if (done) return;
  }
}

// Searches from the top, where the nodes looked for usually sit; returns open_.size() when n is
// absent, which callers test for.
std::size_t tree_builder::open_index(node_id n) const {
  for (std::size_t i = open_.size(); i-- > 0;) {
    if (open_[i] == n) return i;
  }
  return open_.size();
}

// Removes n from any depth and keeps the order of the rest; unlike pop_open, it runs no option
// step.
void tree_builder::remove_open(node_id n) {
  std::size_t i = open_index(n);
  if (i == open_.size()) return;
  open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(i));
  flags_[n] &= static_cast<std::uint8_t>(~flag_open);
  count_open(n, -1);
}

namespace {
enum scope_kind : int { default_scope, list_item_scope, button_scope, table_scope };
}

// Walks down from the top; reaching the tag before any boundary means in scope. Table scope stops
// only at html, table and template and passes foreign elements; the other kinds also stop at
// special MathML and SVG elements, at ol or ul for list items, and at button for button scope. For
// example, with html, body, button, p, the p is found before the button.
bool tree_builder::has_in_specific_scope(tag t, int scope) const {
  if (open_count(t) == 0) return false;
  for (std::size_t i = open_.size(); i-- > 0;) {
    node_id n = open_[i];
    const node_record& r = rec(n);
    if (r.ns == element_namespace::html) {
      if (r.name_tag == t) return true;
      if (scope == table_scope) {
        if (tag_sets::has(r.name_tag, tag_sets::table_scope_boundary)) return false;
        continue;
      }
      if (tag_sets::has(r.name_tag, tag_sets::scope_boundary)) return false;
      if (scope == list_item_scope && (r.name_tag == tag::ol || r.name_tag == tag::ul)) return false;
      if (scope == button_scope && r.name_tag == tag::button) return false;
    } else if (scope != table_scope && is_special(n)) {
      // The MathML and SVG boundaries are exactly their special elements.
      return false;
    }
  }
  return false;
}

bool tree_builder::has_in_scope(tag t) const { return has_in_specific_scope(t, default_scope); }
bool tree_builder::has_in_list_item_scope(tag t) const { return has_in_specific_scope(t, list_item_scope); }
bool tree_builder::has_in_button_scope(tag t) const { return has_in_specific_scope(t, button_scope); }
bool tree_builder::has_in_table_scope(tag t) const { return has_in_specific_scope(t, table_scope); }

// The same default-scope walk, matched against one node rather than a tag.
bool tree_builder::has_node_in_scope(node_id target) const {
  if (!in_open(target)) return false;
  for (std::size_t i = open_.size(); i-- > 0;) {
    node_id n = open_[i];
    if (n == target) return true;
    const node_record& r = rec(n);
    if (r.ns == element_namespace::html ? tag_sets::has(r.name_tag, tag_sets::scope_boundary)
                                        : is_special(n)) {
      return false;
    }
  }
  return false;
}

bool tree_builder::has_heading_in_scope() const {
  // Any of h1 to h6 satisfies the test, so the shortcut needs all six counts to be zero.
  if (open_count(tag::h1) + open_count(tag::h2) + open_count(tag::h3) + open_count(tag::h4) +
          open_count(tag::h5) + open_count(tag::h6) ==
      0) {
    return false;
  }
  for (std::size_t i = open_.size(); i-- > 0;) {
    node_id n = open_[i];
    const node_record& r = rec(n);
    if (r.ns == element_namespace::html) {
      if (tag_sets::is_heading(r.name_tag)) return true;
      if (tag_sets::has(r.name_tag, tag_sets::scope_boundary)) return false;
    } else if (is_special(n)) {
      return false;
    }
  }
  return false;
}

// Pops while the top is an HTML element in the implied_end set other than except. For example, p,
// li, option with except = p pops option and li, then stops at p.
void tree_builder::generate_implied_end_tags(tag except) {
  while (!open_.empty()) {
    const node_record& r = rec(open_.back());
    if (r.ns != element_namespace::html || r.name_tag == except ||
        !tag_sets::has(r.name_tag, tag_sets::implied_end)) {
      return;
    }
    pop_open();
  }
}

// Like the walk above, but with a wider set that also takes table parts, and with no exception.
void tree_builder::generate_all_implied_end_tags_thoroughly() {
  while (!open_.empty()) {
    const node_record& r = rec(open_.back());
    if (r.ns != element_namespace::html || !tag_sets::has(r.name_tag, tag_sets::implied_end_thorough)) {
      return;
    }
    pop_open();
  }
}

// 13.2.6.4.7: "close a p element".
void tree_builder::close_p_element() {
  generate_implied_end_tags(tag::p);
  // If an element such as an open span is still above the p, that is an error, and pop_until then
  // pops it together with the p.
  if (!is_html(current_node(), tag::p)) parse_error(parse_error_code::misnested_tag);
  pop_until(tag::p);
}

// 13.2.4.1 "reset the insertion mode appropriately".
void tree_builder::reset_insertion_mode() {
  // The first element met from the top that the switch names decides the mode. At the bottom entry
  // in the fragment case, the context element is examined instead.
  for (std::size_t i = open_.size(); i-- > 0;) {
    node_id node = open_[i];
    bool last = i == 0;
    if (last && context_ != no_node) node = context_;
    const node_record& r = rec(node);
    if (r.ns == element_namespace::html) {
      switch (r.name_tag) {
        case tag::td:
        case tag::th:
          // A td or th that is only the context element gives in_body below, not in_cell.
          if (!last) {
            mode_ = insertion_mode::in_cell;
            return;
          }
          break;
        case tag::tr: mode_ = insertion_mode::in_row; return;
        case tag::tbody:
        case tag::thead:
        case tag::tfoot: mode_ = insertion_mode::in_table_body; return;
        case tag::caption: mode_ = insertion_mode::in_caption; return;
        case tag::colgroup: mode_ = insertion_mode::in_column_group; return;
        case tag::table: mode_ = insertion_mode::in_table; return;
        case tag::template_:
          // A template takes the current template insertion mode.
          mode_ = template_modes_.empty() ? insertion_mode::in_template : template_modes_.back();
          return;
        case tag::head:
          if (!last) {
            mode_ = insertion_mode::in_head;
            return;
          }
          break;
        case tag::body: mode_ = insertion_mode::in_body; return;
        case tag::frameset: mode_ = insertion_mode::in_frameset; return;
        case tag::html:
          // Chooses before_head unless a head element has already been created.
          mode_ = head_element_ == no_node ? insertion_mode::before_head : insertion_mode::after_head;
          return;
        default: break;
      }
    }
    // A bottom entry that the switch does not settle ends in in_body.
    if (last) {
      mode_ = insertion_mode::in_body;
      return;
    }
  }
  // Reached only when the stack is empty.
  mode_ = insertion_mode::in_body;
}

}  // namespace html
