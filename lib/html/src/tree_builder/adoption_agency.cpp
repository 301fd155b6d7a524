// WHATWG HTML, 13.2.6.4.7 "in body": the adoption agency algorithm, run for
// end tags of formatting elements (and for <a> and <nobr> start tags that
// find one still open).
#include "tree_builder/tree_builder.h"

namespace html {

bool tree_builder::adoption_agency(const tree_token& t) {
  const tag subject = t.id;
  // Step 2.
  node_id current = current_node();
  if (is_html(current, subject) && !in_active(current)) {
    pop_open();
    return true;
  }
  for (int outer = 0; outer < 8; ++outer) {
    // Step 4.3.
    node_id formatting = active_after_last_marker(subject);
    if (formatting == no_node) return false;
    // Step 4.4.
    if (!in_open(formatting)) {
      parse_error(parse_error_code::misnested_tag);
      remove_active(formatting);
      return true;
    }
    // Step 4.5.
    if (!has_node_in_scope(formatting)) {
      parse_error(parse_error_code::unexpected_end_tag);
      return true;
    }
    // Step 4.6.
    if (formatting != current_node()) parse_error(parse_error_code::misnested_tag);
    // Step 4.7: the topmost special element below... that is, the special
    // element nearest above the formatting element on the stack.
    std::size_t formatting_index = open_index(formatting);
    std::size_t furthest_index = open_.size();
    for (std::size_t i = formatting_index + 1; i < open_.size(); ++i) {
      if (is_special(open_[i])) {
        furthest_index = i;
        break;
      }
    }
    // Step 4.8.
    if (furthest_index == open_.size()) {
      while (open_.size() > formatting_index) pop_open();
      remove_active(formatting);
      return true;
    }
    node_id furthest_block = open_[furthest_index];
    // Steps 4.9, 4.10.
    node_id common_ancestor = open_[formatting_index - 1];
    std::size_t bookmark = active_index(formatting);
    // Steps 4.11 to 4.13.
    node_id last_node = furthest_block;
    std::size_t index = furthest_index;
    for (int inner = 1;; ++inner) {
      --index;
      node_id node = open_[index];
      if (node == formatting) break;
      if (inner > 3 && in_active(node)) {
        std::size_t at = active_index(node);
        if (at < bookmark) --bookmark;
        remove_active(node);
      }
      if (!in_active(node)) {
        remove_open(node);  // `index` now names the element that was above it
        continue;
      }
      // Step 4.13.6: replace node with a fresh element for its token.
      node_id fresh = clone_element(node);
      std::size_t at = active_index(node);
      active_[at] = fresh;
      flags_[node] &= static_cast<std::uint8_t>(~flag_active);
      flags_[fresh] |= flag_active;
      open_[index] = fresh;
      flags_[node] &= static_cast<std::uint8_t>(~flag_open);
      flags_[fresh] |= flag_open;  // same name, so the per-name counts hold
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
    std::size_t formatting_at = active_index(formatting);
    std::uint64_t signature = active_signature_[formatting_at];  // the clone's, too
    if (formatting_at < bookmark) --bookmark;
    remove_active(formatting);
    active_.insert(active_.begin() + static_cast<std::ptrdiff_t>(bookmark), fresh);
    active_signature_.insert(active_signature_.begin() + static_cast<std::ptrdiff_t>(bookmark), signature);
    flags_[fresh] |= flag_active;
    count_signature(signature, +1);
    // Step 4.19.
    remove_open(formatting);
    std::size_t below = open_index(furthest_block) + 1;
    open_.insert(open_.begin() + static_cast<std::ptrdiff_t>(below), fresh);
    flags_[fresh] |= flag_open;
    count_open(fresh, +1);
  }
  return true;
}

}  // namespace html
