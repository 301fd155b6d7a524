// WHATWG HTML, 13.2.4.3 The stack of open elements: the elements, the
// scope tests, and the ways the rules pop and rearrange them.
//
// As the standard draws it, the stack grows downwards: its top is the html
// element, pushed first (slot 0 here), and its bottommost element is the
// current node (the last slot). Elements are node ids into the document's
// node records, which the stack reads for names and namespaces. An element
// removed from the middle of the stack leaves a hole in its slot rather
// than moving every element below it; holes are skipped, and squeezed out
// once they are as many as the elements.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <unordered_map>

#include "html/html.h"
#include "tree/node_store.h"
#include "tree_builder/fnv1a.h"
#include "tree_builder/hash_counts.h"
#include "tree_builder/tag_sets.h"

namespace html {

class open_element_stack {
 public:
  explicit open_element_stack(const block_array<node_record>& nodes) : nodes_(nodes) {}
  open_element_stack(const open_element_stack&) = delete;
  open_element_stack& operator=(const open_element_stack&) = delete;

  // Room to mark this many nodes as open without regrowing.
  void reserve(std::size_t nodes) {
    if (nodes > places_.size()) grow_links(nodes);
  }

  // Runs `hook` for every HTML element named `watched` that is popped off
  // the stack (not for one removed from the middle of it): the parser runs
  // steps when it pops an option element (4.10.10).
  void on_pop(tag watched, void (*hook)(void* context, node_id popped), void* context) {
    watched_ = watched;
    hook_ = hook;
    hook_context_ = context;
  }

  bool empty() const { return elements_.empty(); }
  std::size_t size() const { return elements_.size() - holes_; }  // elements, not holes
  // The first and second elements, and the element above n (no_node: none).
  node_id first() const { return elements_.front(); }
  node_id second() const { return element_above_slot(slot_count(), 2); }
  node_id element_above(node_id n) const { return element_above_slot(places_[n] - 1, 1); }
  node_id current_node() const { return elements_.empty() ? no_node : elements_.back(); }
  bool contains(node_id n) const { return n < places_.size() && places_[n] != 0; }
  // Slots: the elements in order with the holes between them; a hole is
  // no_node. The first and last slots are never holes.
  std::size_t slot_count() const { return elements_.size(); }
  node_id slot(std::size_t i) const { return elements_[i]; }
  std::span<const node_id> slots() const { return {elements_.data(), elements_.size()}; }
  // n's slot, slot_count() when n is not on the stack.
  std::size_t index_of(node_id n) const { return contains(n) ? places_[n] - 1 : slot_count(); }

  // Whether an HTML element with this interned name is open, and whether
  // one of this local name is.
  bool has(tag t) const { return last(t) != no_node; }
  bool may_contain(tag t, std::string_view local_name) const {
    return last_named(t, local_name) != no_node;
  }
  // Whether every open element is an HTML element that 13.2.6.4.7 lets the
  // end of the body leave open (dd, dt, li, optgroup, option, p, rb, rp, rt,
  // rtc, tbody, td, tfoot, th, thead, tr, body, html).
  bool all_may_stay_open() const { return may_stay_open_ == elements_.size(); }
  // The open HTML element of this name nearest the current node (the
  // lowest on the stack), or no_node; `local_name` matters for tag::unknown.
  node_id last(tag t) const { return last_[static_cast<std::size_t>(t)]; }
  node_id last_named(tag t, std::string_view local_name) const;
  // Whether a MathML or SVG element whose local name, in ASCII lowercase, is
  // `lowercase_name` may be open (false: certainly none is): foreign
  // content's end tags look for one. The stack counts these elements by
  // name only from the first call of count_foreign_elements() on (the
  // first time such a walk grows long), and says "may" until then.
  bool may_contain_foreign(std::string_view lowercase_name) const {
    return !counting_foreign_ || foreign_counts_.count(lowercase_hash(lowercase_name)) != 0;
  }
  void count_foreign_elements();
  // The lowest special element (13.2.4.2), and the lowest one that is not an
  // HTML address, div or p: where the "li", "dd" and "dt" start tags stop
  // looking. no_node when there is none.
  node_id last_special() const { return specials_.empty() ? no_node : specials_.back(); }
  node_id last_special_not_passed_by_list_items() const {
    return list_stoppers_.empty() ? no_node : list_stoppers_.back();
  }
  // The topmost special element lower in the stack than the element at
  // `index`, or no_node: the adoption agency's furthest block.
  node_id first_special_below(std::size_t index) const;

  // Inline: they run for every element.
  // Pushing squeezes out the holes once they are as many as the elements,
  // so slots taken before a push are not kept over it.
  void push(node_id n) {
    make_room_for(n);
    if (holes_ != 0) [[unlikely]]
      compact();
    elements_.push_back(n);
    places_[n] = static_cast<std::uint32_t>(elements_.size());
    link(n);
  }
  void pop() {
    node_id n = elements_.back();
    elements_.pop_back();
    if (holes_ != 0 && elements_.back() == no_node) [[unlikely]]
      drop_trailing_holes();
    places_[n] = 0;
    unlink_lowest(n);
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
  // The adoption agency's rearrangements (13.2.6.4.7). The element in slot
  // `index` becomes `fresh`, a clone of it (same name and namespace). And
  // `removed` leaves the stack while `fresh`, its clone, goes immediately
  // below `existing`, which is lower in the stack than `removed`; the work
  // is in the elements between them, not in those below.
  void replace(std::size_t index, node_id fresh);
  void move_below(node_id removed, node_id fresh, node_id existing);

  // "Has an element in scope" and its variants (13.2.4.3), for HTML
  // elements of this name, for the node itself, and for any of h1 to h6.
  // Each compares the lowest such element with the lowest element that
  // bounds the scope, so none walks the stack.
  bool has_in_scope(tag t) const { return at_or_below(last(t), scope_limit()); }
  bool has_in_list_item_scope(tag t) const {
    return at_or_below(last(t), lowest_of(scope_limit(), last(tag::ol), last(tag::ul)));
  }
  bool has_in_button_scope(tag t) const {
    return at_or_below(last(t), lowest_of(scope_limit(), last(tag::button)));
  }
  bool has_in_table_scope(tag t) const {
    return at_or_below(last(t), lowest_of(last(tag::html), last(tag::table), last(tag::template_)));
  }
  bool has_node_in_scope(node_id target) const { return at_or_below(target, scope_limit()); }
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

  // Of open elements (or no_node), the one lower in the stack.
  node_id lowest_of(node_id a, node_id b) const {
    if (a == no_node) return b;
    if (b == no_node) return a;
    return places_[a] > places_[b] ? a : b;
  }
  node_id lowest_of(node_id a, node_id b, node_id c) const { return lowest_of(lowest_of(a, b), c); }

 private:
  // Per node id: the nearest open HTML elements of the same local name
  // above and below it (set as it is pushed; `below` is stale once that
  // element is popped, see below_of).
  struct node_links {
    node_id above;
    node_id below;
  };

  // The lowest element bounding "in scope" (the HTML boundaries and the
  // MathML and SVG special elements); html, first on the stack, is one.
  node_id scope_limit() const { return boundaries_.empty() ? no_node : boundaries_.back(); }
  // Whether n is open and nothing lower than it is `limit` (no_node: none).
  bool at_or_below(node_id n, node_id limit) const {
    if (n == no_node) return false;
    return limit == no_node || places_[n] >= places_[limit];
  }
  bool is_html(node_id n, tag t) const {
    const node_record& r = nodes_[n];
    return r.name_tag == t && r.ns == element_namespace::html;
  }
  bool is_html_one_of(node_id n, std::initializer_list<tag> names) const;
  void pop_while_current_is_not(std::initializer_list<tag> names);
  // Which of the lists below an element goes in: bits of `kinds`.
  enum : std::uint8_t {
    kind_special = 1,
    kind_boundary = 2,
    kind_list_stopper = 4,
    kind_may_stay_open = 8,
  };
  static constexpr std::array<std::uint8_t, static_cast<std::size_t>(tag::count_)> html_kinds() {
    std::array<std::uint8_t, static_cast<std::size_t>(tag::count_)> k{};
    for (std::size_t t = 0; t < k.size(); ++t) {
      const std::uint8_t f = tag_sets::flags[t];
      if ((f & tag_sets::special) == 0) continue;
      k[t] = kind_special | ((f & tag_sets::scope_boundary) ? kind_boundary : 0) |
             ((f & tag_sets::passed_by_list_items) ? 0 : kind_list_stopper);
    }
    for (tag t : {tag::dd, tag::dt, tag::li, tag::optgroup, tag::option, tag::p, tag::rb, tag::rp,
                  tag::rt, tag::rtc, tag::tbody, tag::td, tag::tfoot, tag::th, tag::thead, tag::tr,
                  tag::body, tag::html}) {
      k[static_cast<std::size_t>(t)] |= kind_may_stay_open;
    }
    return k;
  }
  static std::uint8_t kinds_of(const node_record& r) {
    static constexpr auto html = html_kinds();
    if (r.ns == element_namespace::html) return html[static_cast<std::size_t>(r.name_tag)];
    // The MathML and SVG special elements bound every scope but table scope.
    return tag_sets::is_special(r.ns, r.name_tag) ? kind_special | kind_boundary | kind_list_stopper
                                                  : 0;
  }
  // n was just added as the lowest element: counted by name, linked below
  // the previous lowest of its name, added to its lists.
  void link(node_id n) {
    const node_record& r = nodes_[n];
    if (r.ns == element_namespace::html) {
      const auto t = static_cast<std::size_t>(r.name_tag);
      if (r.name_tag == tag::unknown) [[unlikely]] {
        link_unknown(n, r.str);
      } else {
        const node_id previous = last_[t];
        links_[n].above = previous;
        links_[n].below = no_node;
        if (previous != no_node) links_[previous].below = n;
        last_[t] = n;
      }
    } else if (counting_foreign_) [[unlikely]] {
      count_foreign(r.str);
    }
    if (const std::uint8_t k = kinds_of(r); k != 0) [[unlikely]]
      add_to_lists(n, k);
  }
  // The reverse for n, the lowest element, as it is popped.
  [[gnu::always_inline]] void unlink_lowest(node_id n) {
    const node_record& r = nodes_[n];
    if (r.ns == element_namespace::html) {
      const auto t = static_cast<std::size_t>(r.name_tag);
      if (r.name_tag == tag::unknown) [[unlikely]] {
        unlink_unknown(n, r.str);
      } else {
        // The element above keeps n as its `below`: below_of() sees that n
        // is no longer open.
        last_[t] = links_[n].above;
      }
    } else if (counting_foreign_) [[unlikely]] {
      uncount_foreign(r.str);
    }
    if (const std::uint8_t k = kinds_of(r); k != 0) [[unlikely]] {
      if (k & kind_special) specials_.pop_back();
      if (k & kind_boundary) boundaries_.pop_back();
      if (k & kind_list_stopper) list_stoppers_.pop_back();
      if (k & kind_may_stay_open) --may_stay_open_;
    }
  }
  // The nearest open HTML element of n's name below n, or no_node.
  node_id below_of(node_id n) const {
    const node_id b = links_[n].below;
    return b != no_node && places_[b] != 0 && links_[b].above == n ? b : no_node;
  }
  // And for n anywhere on the stack, as it is removed or replaced.
  void unlink_anywhere(node_id n);
  void add_to_lists(node_id n, std::uint8_t kinds) {
    if (kinds & kind_special) specials_.push_back(n);
    if (kinds & kind_boundary) boundaries_.push_back(n);
    if (kinds & kind_list_stopper) list_stoppers_.push_back(n);
    if (kinds & kind_may_stay_open) ++may_stay_open_;
  }
  static std::uint64_t lowercase_hash(std::string_view name) {
    std::uint64_t h = fnv1a::offset_basis;
    for (char c : name) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      h = fnv1a::step(h, static_cast<unsigned char>(c));
    }
    return h;
  }
  [[gnu::noinline]] void count_foreign(std::string_view local_name);
  [[gnu::noinline]] void uncount_foreign(std::string_view local_name);
  // The element `nth` (1: the nearest) above slot `index`, or no_node;
  // counted from the top when index is slot_count().
  node_id element_above_slot(std::size_t index, int nth) const;
  [[gnu::noinline]] void drop_trailing_holes();
  [[gnu::noinline]] void compact();
  // Room for places and links of `nodes` node ids, the new ones not open.
  [[gnu::noinline]] void grow_links(std::size_t nodes);
  // And of node id n at least, doubling.
  void make_room_for(node_id n) {
    if (n >= places_.size()) [[unlikely]]
      grow_links(std::max<std::size_t>(n + 1, 2 * places_.size()));
  }
  [[gnu::noinline]] void link_unknown(node_id n, std::string_view local_name);
  [[gnu::noinline]] void unlink_unknown(node_id n, std::string_view local_name);
  // Counts and links fresh, just put in the middle of the stack between
  // `above` and `below`, the nearest open HTML elements of its name, and
  // adds it to its lists.
  void link_in_place(node_id fresh, node_id above, node_id below);

  const block_array<node_record>& nodes_;
  block_array<node_id> elements_;  // the slots
  std::size_t holes_ = 0;
  // Per node id: where it is on the stack, its index + 1 (0: not open, so
  // that fresh entries are zeroed memory); and its links. Both are as long.
  block_array<std::uint32_t> places_;
  block_array<node_links> links_;
  std::array<node_id, static_cast<std::size_t>(tag::count_)> last_ = make_last();
  std::unordered_map<std::string_view, node_id> unknown_last_;  // and per other local name
  // Open MathML and SVG elements per hash of their local name in lowercase.
  hash_counts foreign_counts_;
  bool counting_foreign_ = false;
  // The open special elements, scope boundaries and special elements other
  // than address, div and p, in stack order.
  block_array<node_id> specials_;
  block_array<node_id> boundaries_;
  block_array<node_id> list_stoppers_;
  std::size_t may_stay_open_ = 0;
  tag watched_ = tag::unknown;
  void (*hook_)(void*, node_id) = nullptr;
  void* hook_context_ = nullptr;

  static constexpr std::array<node_id, static_cast<std::size_t>(tag::count_)> make_last() {
    std::array<node_id, static_cast<std::size_t>(tag::count_)> a{};
    a.fill(no_node);
    return a;
  }
};

}  // namespace html
