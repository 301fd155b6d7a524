// WHATWG HTML, 13.2.4.4 The list of active formatting elements: its entries
// and markers, and the Noah's Ark clause that keeps at most three equal
// elements after the last marker. Reconstructing the elements and the
// adoption agency algorithm are the tree builder's; they use the list
// through what is here.
//
// Entries are node ids into the document's node records; no_node is a
// marker. The list is in the standard's order: the last entry is the one
// added last.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "html/html.h"
#include "tree/node_store.h"
#include "tree_builder/hash_counts.h"

namespace html {

class active_formatting_list {
 public:
  active_formatting_list(const block_array<node_record>& nodes, const block_array<attribute>& attrs)
      : nodes_(nodes), attrs_(attrs) {}
  active_formatting_list(const active_formatting_list&) = delete;
  active_formatting_list& operator=(const active_formatting_list&) = delete;

  // Room to mark this many nodes as listed without regrowing.
  void reserve(std::size_t nodes) { listed_.reserve(nodes); }

  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  node_id operator[](std::size_t i) const { return entries_[i].element; }  // no_node: a marker
  bool contains(node_id n) const { return n < listed_.size() && listed_[n] != 0; }
  std::size_t index_of(node_id n) const;  // size() when n is not in the list

  // "Push onto the list of active formatting elements", with the Noah's
  // Ark clause: a fourth element equal to three after the last marker
  // (same name, namespace and attributes) removes the earliest of them.
  void push(node_id element);
  void insert_marker() { entries_.push_back({no_node, 0}); }
  // "Clear the list of active formatting elements up to the last marker".
  void clear_to_last_marker();
  void remove(node_id element);  // nothing when it is not in the list
  // The last HTML element named t after the last marker, or no_node.
  node_id last_after_marker(tag t) const;
  // The entry at `index` becomes `clone`, an element created for the same
  // token as the entry (same name, namespace and attributes).
  void replace(std::size_t index, node_id clone);
  // Puts an element at `index`, the entries from there on moving up one.
  void insert(std::size_t index, node_id element);

 private:
  struct entry {
    node_id element;
    // element_signature(element) once its name is signed (see signed_),
    // else 0; 0 for a marker.
    std::uint64_t signature;
  };
  // Equal for elements that the Noah's Ark clause finds equal, so that the
  // comparison runs only when three of a signature may be in the list.
  // Never 0.
  std::uint64_t element_signature(node_id n) const;
  // Signs every entry named t; from then on every entry named t is signed
  // as it is added.
  void sign_entries_named(tag t);
  bool same_name_namespace_and_attributes(node_id a, node_id b) const;
  void mark(node_id element);
  void add(std::size_t index, node_id element, std::uint64_t signature);
  void erase(std::size_t index);

  const block_array<node_record>& nodes_;
  const block_array<attribute>& attrs_;
  block_array<entry> entries_;
  std::vector<std::uint8_t> listed_;  // per node id: in the list
  hash_counts signature_counts_;  // signed entries per signature
  // The clause needs three equal entries, so it cannot apply while fewer
  // than three entries share a name: elements are signed (their attributes
  // hashed) only once three of their name stood in the list at once. A
  // name stays signed for the rest of the parse, so each entry is signed
  // at most once.
  std::array<std::uint32_t, static_cast<std::size_t>(tag::count_)>
      name_counts_{};  // entries per name
  std::array<bool, static_cast<std::size_t>(tag::count_)> signed_{};
};

}  // namespace html
