// The two algorithms that rebuild formatting elements: WHATWG HTML, 13.2.4.4
// "reconstruct the active formatting elements", and 13.2.6.4.7 "in body"'s
// adoption agency algorithm, run for end tags of formatting elements (and
// for <a> and <nobr> start tags that find one still open).
#include "tree_builder/tree_builder.h"

namespace html {

void tree_builder::reconstruct_active_formatting() {
  if (active_.empty()) return;
  node_id last = active_[active_.size() - 1];
  if (last == no_node || open_.contains(last)) return;
  std::size_t i = active_.size() - 1;
  // Rewind to the entry after the last marker or open element.
  while (i > 0) {
    node_id e = active_[i - 1];
    if (e == no_node || open_.contains(e)) break;
    --i;
  }
  // Create: clone each entry from there on, insert it, and replace the entry.
  for (; i < active_.size(); ++i) {
    insertion_place place = appropriate_place();
    node_id fresh = clone_element(active_[i]);
    insert_at(place, fresh);
    open_.push(fresh);
    active_.replace(i, fresh);
  }
}

bool tree_builder::adoption_agency(const tree_token& t) {
  const tag subject = t.id;
  // Step 2.
  node_id current = open_.current_node();
  if (is_html(current, subject) && !active_.contains(current)) {
    open_.pop();
    return true;
  }
  for (int outer = 0; outer < 8; ++outer) {
    // Step 4.3.
    node_id formatting = active_.last_after_marker(subject);
    if (formatting == no_node) return false;
    // Step 4.4.
    if (!open_.contains(formatting)) {
      parse_error(parse_error_code::misnested_tag);
      active_.remove(formatting);
      return true;
    }
    // Step 4.5.
    if (!open_.has_node_in_scope(formatting)) {
      parse_error(parse_error_code::unexpected_end_tag);
      return true;
    }
    // Step 4.6.
    if (formatting != open_.current_node()) parse_error(parse_error_code::misnested_tag);
    // Step 4.7: the furthest block is the topmost special element lower in
    // the stack than the formatting element.
    std::size_t formatting_index = open_.index_of(formatting);
    node_id furthest_block = open_.first_special_below(formatting_index);
    // Step 4.8.
    if (furthest_block == no_node) {
      open_.pop_until_node(formatting);
      active_.remove(formatting);
      return true;
    }
    // Steps 4.9, 4.10.
    node_id common_ancestor = open_.element_above(formatting);
    std::size_t bookmark = active_.index_of(formatting);
    // Steps 4.11 to 4.13.
    node_id last_node = furthest_block;
    std::size_t index = open_.index_of(furthest_block);
    for (int inner = 1;; ++inner) {
      // The element above, skipping the holes that removed elements leave.
      do --index;
      while (open_.slot(index) == no_node);
      node_id node = open_.slot(index);
      if (node == formatting) break;
      if (inner > 3 && active_.contains(node)) {
        if (active_.index_of(node) < bookmark) --bookmark;
        active_.remove(node);
      }
      if (!active_.contains(node)) {
        open_.remove(node);  // its slot is a hole now
        continue;
      }
      // Step 4.13.6: replace node with a fresh element for its token.
      node_id fresh = clone_element(node);
      std::size_t at = active_.index_of(node);
      active_.replace(at, fresh);
      open_.replace(index, fresh);
      node = fresh;
      // Step 4.13.7.
      if (last_node == furthest_block) bookmark = at + 1;
      // Step 4.13.8.
      detach(last_node);
      append_child(node, last_node);
      last_node = node;
    }
    // Step 4.14.
    detach(last_node);
    insert_at(appropriate_place(common_ancestor), last_node);
    // Steps 4.15 to 4.17.
    node_id fresh = clone_element(formatting);
    bool furthest_is_template =
        is_html(furthest_block, tag::template_);  // its contents fragment stays put
    node_id child = rec(furthest_block).first_child;
    if (furthest_is_template && child != no_node) child = rec(child).next_sibling;
    while (child != no_node) {
      node_id next = rec(child).next_sibling;
      detach(child);
      append_child(fresh, child);
      child = next;
    }
    append_child(furthest_block, fresh);
    // Step 4.18.
    if (active_.index_of(formatting) < bookmark) --bookmark;
    active_.remove(formatting);
    active_.insert(bookmark, fresh);
    // Step 4.19.
    open_.move_below(formatting, fresh, furthest_block);
  }
  return true;
}

}  // namespace html
