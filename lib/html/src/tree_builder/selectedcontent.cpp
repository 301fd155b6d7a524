// WHATWG HTML, 4.10.7 The select element: "maybe clone an option into
// selectedcontent", which runs as the parser pops an option element.
#include <vector>

#include "tree_builder/tree_builder.h"

namespace html {

void tree_builder::option_popped(void* builder, node_id option) {
  static_cast<tree_builder*>(builder)->maybe_clone_option_into_selectedcontent(option);
}

// 4.10.7: when the parser pops an option whose select shows it as the
// selected option, that option's content is copied into the select's first
// selectedcontent element. The selected option is the last one so far with
// a selected attribute, else the first one.
void tree_builder::maybe_clone_option_into_selectedcontent(node_id option) {
  if (!has_selectedcontent_) return;
  node_id select = rec(option).parent;
  while (select != no_node &&
         !(rec(select).kind == node_kind::element && is_html(select, tag::select))) {
    select = rec(select).parent;
  }
  if (select == no_node) return;
  if (doc_.attribute_value(select, "multiple") != nullptr) return;
  node_id selectedcontent = no_node, first_option = no_node, last_selected = no_node;
  // Walk the select's subtree in tree order.
  node_id n = rec(select).first_child;
  while (n != no_node) {
    const node_record& r = rec(n);
    if (r.kind == node_kind::element && r.ns == element_namespace::html) {
      if (r.name_tag == tag::selectedcontent && selectedcontent == no_node) selectedcontent = n;
      if (r.name_tag == tag::option) {
        if (first_option == no_node) first_option = n;
        if (doc_.attribute_value(n, "selected") != nullptr) last_selected = n;
      }
    }
    if (r.first_child != no_node) {
      n = r.first_child;
      continue;
    }
    while (n != no_node && n != select && rec(n).next_sibling == no_node) n = rec(n).parent;
    if (n == select || n == no_node) break;
    n = rec(n).next_sibling;
  }
  node_id selected = last_selected != no_node ? last_selected : first_option;
  if (selectedcontent == no_node || selected != option) return;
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
