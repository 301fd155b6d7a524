// WHATWG HTML, 4.10.7 The select element: "maybe clone an option into
// selectedcontent", which runs as the parser pops an option element.
#include <vector>

#include "tree_builder/tree_builder.h"

namespace html {

void tree_builder::option_popped(void* builder, node_id option) {
  static_cast<tree_builder*>(builder)->maybe_clone_option_into_selectedcontent(option);
}

// The node after n in tree order within root's subtree, or no_node.
node_id tree_builder::next_in_subtree(node_id n, node_id root) const {
  if (rec(n).first_child != no_node) return rec(n).first_child;
  while (n != root && rec(n).next_sibling == no_node) n = rec(n).parent;
  return n == root ? no_node : rec(n).next_sibling;
}

// 4.10.7: when the parser pops an option whose select shows it as the
// selected option, that option's content is copied into the select's first
// selectedcontent element. The selected option is the last one so far with
// a selected attribute, else the first one. Every option of a select is
// popped in turn, so the walks here stop as soon as they can tell: one
// without a selected attribute is not the first option once another comes
// before it, and one with it is the last such once none follows it.
void tree_builder::maybe_clone_option_into_selectedcontent(node_id option) {
  if (!has_selectedcontent_) return;
  node_id select = rec(option).parent;
  while (select != no_node &&
         !(rec(select).kind == node_kind::element && is_html(select, tag::select))) {
    select = rec(select).parent;
  }
  if (select == no_node) return;
  if (doc_.attribute_value(select, "multiple") != nullptr) return;
  auto is_option = [this](node_id n) {
    return is_html(n, tag::option) && rec(n).kind == node_kind::element;
  };
  auto is_selected = [this](node_id n) { return doc_.attribute_value(n, "selected") != nullptr; };
  if (!is_selected(option)) {
    for (node_id n = rec(select).first_child; n != option; n = next_in_subtree(n, select)) {
      if (is_option(n)) return;  // not the first option
    }
  }
  for (node_id n = next_in_subtree(option, select); n != no_node; n = next_in_subtree(n, select)) {
    if (is_option(n) && is_selected(n)) return;  // a later one is selected
  }
  // The option is the selected one: its content goes into the first
  // selectedcontent in tree order.
  node_id selectedcontent = rec(select).first_child;
  while (selectedcontent != no_node && !(is_html(selectedcontent, tag::selectedcontent) &&
                                         rec(selectedcontent).kind == node_kind::element)) {
    selectedcontent = next_in_subtree(selectedcontent, select);
  }
  if (selectedcontent == no_node) return;
  // A selectedcontent inside the option itself would receive copies of
  // itself; leave it alone.
  for (node_id a = rec(selectedcontent).parent; a != select; a = rec(a).parent) {
    if (a == option) return;
  }
  // Replace all children of selectedcontent with clones of the option's.
  while (rec(selectedcontent).first_child != no_node) detach(rec(selectedcontent).first_child);
  clone_children(option, selectedcontent);
}

// A deep copy of from's children appended to `to`, depth-first with an
// explicit stack so that deep content cannot exhaust the call stack.
void tree_builder::clone_children(node_id from, node_id to) {
  struct frame {
    node_id next;    // the next source child to copy
    node_id target;  // where its copy goes
  };
  std::vector<frame> stack;
  stack.push_back({rec(from).first_child, to});
  while (!stack.empty()) {
    frame& f = stack.back();
    node_id c = f.next;
    if (c == no_node) {
      stack.pop_back();
      continue;
    }
    node_id target = f.target;
    f.next = rec(c).next_sibling;
    switch (rec(c).kind) {
      case node_kind::element: {
        node_id copy = clone_element(c);
        append_child(target, copy);
        node_id first = rec(c).first_child;
        // A cloned template has a fresh contents fragment of its own (its
        // first child, as the original's is), and the template's cloning
        // steps fill it: cloned with its children, a template's copy gets
        // clones of the children of its template contents (WHATWG HTML,
        // 4.12.3 The template element).
        if (is_html(c, tag::template_) && first != no_node) {
          stack.push_back({rec(first).first_child, rec(copy).first_child});
          first = rec(first).next_sibling;
        }
        stack.push_back({first, copy});
        break;
      }
      case node_kind::text:
      case node_kind::comment: {
        node_id copy = new_node(rec(c).kind);
        st_.nodes[copy].str = rec(c).str;
        // A text copy shares the bytes, with no room to grow: appending to
        // it relocates them.
        if (rec(c).kind == node_kind::text) st_.nodes[copy].text_capacity = 0;
        append_child(target, copy);
        break;
      }
      default: break;
    }
  }
}

}  // namespace html
