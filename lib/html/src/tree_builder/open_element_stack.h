// WHATWG HTML, 13.2.4.3 The stack of open elements: the elements, the
// scope tests, and the ways the rules pop and rearrange them.
//
// As the standard draws it, the stack grows downwards: its top is the html
// element, pushed first ([0] here), and its bottommost element is the
// current node ([size() - 1]). Elements are node ids into the document's
// node records, which the stack reads for names and namespaces.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "html/html.h"
#include "tree/node_store.h"

namespace html {

class open_element_stack {
 public:
  explicit open_element_stack(const block_array<node_record>& nodes) : nodes_(nodes) {}
  open_element_stack(const open_element_stack&) = delete;
  open_element_stack& operator=(const open_element_stack&) = delete;

  // Room to mark this many nodes as open without regrowing.
  void reserve(std::size_t nodes) { open_.reserve(nodes); }

  // Runs `hook` for every HTML element named `watched` that is popped off
  // the stack (not for one removed from the middle of it): the parser runs
  // steps when it pops an option element (4.10.10).
  void on_pop(tag watched, void (*hook)(void* context, node_id popped), void* context) {
    watched_ = watched;
    hook_ = hook;
    hook_context_ = context;
  }

  bool empty() const { return elements_.empty(); }
  std::size_t size() const { return elements_.size(); }
  node_id operator[](std::size_t i) const { return elements_[i]; }
  std::span<const node_id> elements() const { return elements_; }
  node_id current_node() const { return elements_.empty() ? no_node : elements_.back(); }
  bool contains(node_id n) const { return n < open_.size() && open_[n] != 0; }
  std::size_t index_of(node_id n) const;  // size() when n is not on the stack

  // Open HTML elements with this interned name, and whether an HTML element
  // of this local name may be open (false: certainly none is). These let
  // the scope tests and end tags say "no" at once, which keeps deeply
  // nested input linear.
  std::size_t count(tag t) const { return counts_[static_cast<std::size_t>(t)]; }
  bool may_contain(tag t, std::string_view local_name) const;

  // Inline: they run for every element.
  void push(node_id n) {
    elements_.push_back(n);
    account(n, +1);
  }
  void pop() {
    node_id n = elements_.back();
    elements_.pop_back();
    account(n, -1);
    if (hook_ != nullptr && is_html(n, watched_)) hook_(hook_context_, n);
  }
  // Pop elements until an HTML element named t, or the node n, or an HTML
  // element with one of the names, has been popped. The first two do
  // nothing when there is no such element.
  void pop_until(tag t);
  void pop_until_node(node_id n);
  void pop_until_one_of(std::initializer_list<tag> names);
  // Takes n off the stack wherever it is (nothing when it is not there).
  void remove(node_id n);
  // The adoption agency's rearrangements: the element at `index` becomes
  // `fresh`, and n goes immediately below `existing`.
  void replace(std::size_t index, node_id fresh);
  void insert_below(node_id existing, node_id n);

  // "Has an element in scope" and its variants (13.2.4.3), for HTML
  // elements of this name, for the node itself, and for any of h1 to h6.
  bool has_in_scope(tag t) const { return has_in_specific_scope(t, scope::plain); }
  bool has_in_list_item_scope(tag t) const { return has_in_specific_scope(t, scope::list_item); }
  bool has_in_button_scope(tag t) const { return has_in_specific_scope(t, scope::button); }
  bool has_in_table_scope(tag t) const { return has_in_specific_scope(t, scope::table); }
  bool has_node_in_scope(node_id target) const;
  bool has_heading_in_scope() const;

  // 13.2.6.3 Closing elements that have implied end tags; `except` is the
  // name the rule lists to leave open.
  void generate_implied_end_tags(tag except = tag::unknown);
  void generate_all_implied_end_tags_thoroughly();

  // "Clear the stack back to a table context" (13.2.6.4.9), "to a table
  // body context" (13.2.6.4.13), "to a table row context" (13.2.6.4.14).
  void clear_back_to_table_context() {
    pop_while_current_is_not({tag::table, tag::template_, tag::html});
  }
  void clear_back_to_table_body_context() {
    pop_while_current_is_not({tag::tbody, tag::tfoot, tag::thead, tag::template_, tag::html});
  }
  void clear_back_to_table_row_context() {
    pop_while_current_is_not({tag::tr, tag::template_, tag::html});
  }

 private:
  enum class scope : std::uint8_t { plain, list_item, button, table };
  bool has_in_specific_scope(tag t, scope kind) const;
  bool is_html(node_id n, tag t) const {
    const node_record& r = nodes_[n];
    return r.name_tag == t && r.ns == element_namespace::html;
  }
  bool is_html_one_of(node_id n, std::initializer_list<tag> names) const;
  void pop_while_current_is_not(std::initializer_list<tag> names);
  // Marks n open (+1) or not (-1), and counts it by name.
  void account(node_id n, int delta) {
    if (delta > 0) {
      if (n >= open_.size()) [[unlikely]]
        mark_open_beyond_room(n);
      open_[n] = 1;
    } else {
      open_[n] = 0;
    }
    const node_record& r = nodes_[n];
    if (r.ns != element_namespace::html) return;
    counts_[static_cast<std::size_t>(r.name_tag)] += static_cast<std::uint32_t>(delta);
    if (r.name_tag == tag::unknown) [[unlikely]]
      account_unknown(r.str, delta);
  }
  [[gnu::noinline]] void mark_open_beyond_room(node_id n);
  [[gnu::noinline]] void account_unknown(std::string_view local_name, int delta);

  const block_array<node_record>& nodes_;
  std::vector<node_id> elements_;
  std::vector<std::uint8_t> open_;  // per node id: on the stack
  std::array<std::uint32_t, static_cast<std::size_t>(tag::count_)>
      counts_{};  // open HTML elements per name
  std::unordered_map<std::string_view, std::uint32_t> unknown_counts_;  // and per other local name
  tag watched_ = tag::unknown;
  void (*hook_)(void*, node_id) = nullptr;
  void* hook_context_ = nullptr;
};

}  // namespace html
