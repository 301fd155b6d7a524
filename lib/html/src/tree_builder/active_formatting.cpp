// WHATWG HTML, 13.2.4.4 The list of active formatting elements: pushing with
// the Noah's Ark clause, reconstruction, clearing to the last marker.
#include "tree_builder/tree_builder.h"

namespace html {

// Same tag name, namespace and attributes (in any order), as the Noah's Ark
// clause compares elements.
bool tree_builder::same_element_token(node_id a, node_id b) const {
  const node_record& x = rec(a);
  const node_record& y = rec(b);
  if (x.name_tag != y.name_tag || x.ns != y.ns || x.attributes.count != y.attributes.count || x.str != y.str) {
    return false;
  }
  for (std::uint32_t i = 0; i < x.attributes.count; ++i) {
    const attribute& ax = st_.attrs[x.attributes.begin + i];
    bool found = false;
    for (std::uint32_t j = 0; j < y.attributes.count; ++j) {
      const attribute& ay = st_.attrs[y.attributes.begin + j];
      if (ax.name == ay.name && ax.ns == ay.ns) {
        found = ax.value == ay.value;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

namespace {
std::uint64_t mix(std::uint64_t h, std::string_view s) {
  for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
  return (h ^ 0xff) * 0x100000001b3ull;
}
}  // namespace

// Order-independent over the attributes, as the comparison is.
std::uint64_t tree_builder::element_signature(node_id n) const {
  const node_record& r = rec(n);
  std::uint64_t h = mix(0xcbf29ce484222325ull ^ static_cast<std::uint64_t>(r.ns), r.str);
  std::uint64_t attrs = 0;
  for (std::uint32_t i = 0; i < r.attributes.count; ++i) {
    const attribute& a = st_.attrs[r.attributes.begin + i];
    attrs += mix(mix(0xcbf29ce484222325ull + static_cast<std::uint64_t>(a.ns), a.name), a.value);
  }
  return h ^ (attrs * 0x9e3779b97f4a7c15ull) ^ r.attributes.count;
}

void tree_builder::count_signature(std::uint64_t sig, int delta) {
  if (delta > 0) {
    ++active_signatures_[sig];
  } else if (auto it = active_signatures_.find(sig); it != active_signatures_.end() && --it->second == 0) {
    active_signatures_.erase(it);
  }
}

void tree_builder::push_active_formatting(node_id n) {
  // Noah's Ark: at most three equal elements after the last marker. The scan
  // runs only when the list holds three elements of this signature, and it
  // stops at the third match found, so pushes stay cheap however long the
  // list grows.
  int matches = 0;
  std::size_t earliest = active_.size();
  std::uint64_t signature = element_signature(n);
  auto counted = active_signatures_.find(signature);
  bool may_have_three = counted != active_signatures_.end() && counted->second >= 3;
  for (std::size_t i = may_have_three ? active_.size() : 0; i-- > 0;) {
    node_id e = active_[i];
    if (e == no_node) break;
    if (rec(e).name_tag != rec(n).name_tag) continue;
    if (same_element_token(e, n)) {
      earliest = i;
      if (++matches == 3) break;
    }
  }
  if (matches == 3) {
    flags_[active_[earliest]] &= static_cast<std::uint8_t>(~flag_active);
    count_signature(active_signature_[earliest], -1);
    active_.erase(active_.begin() + static_cast<std::ptrdiff_t>(earliest));
    active_signature_.erase(active_signature_.begin() + static_cast<std::ptrdiff_t>(earliest));
  }
  active_.push_back(n);
  active_signature_.push_back(signature);
  flags_[n] |= flag_active;
  count_signature(signature, +1);
}

void tree_builder::clear_active_to_last_marker() {
  while (!active_.empty()) {
    node_id e = active_.back();
    std::uint64_t signature = active_signature_.back();
    active_.pop_back();
    active_signature_.pop_back();
    if (e == no_node) return;
    flags_[e] &= static_cast<std::uint8_t>(~flag_active);
    count_signature(signature, -1);
  }
}

std::size_t tree_builder::active_index(node_id n) const {
  for (std::size_t i = active_.size(); i-- > 0;) {
    if (active_[i] == n) return i;
  }
  return active_.size();
}

void tree_builder::remove_active(node_id n) {
  if (!in_active(n)) return;
  std::size_t i = active_index(n);
  count_signature(active_signature_[i], -1);
  active_.erase(active_.begin() + static_cast<std::ptrdiff_t>(i));
  active_signature_.erase(active_signature_.begin() + static_cast<std::ptrdiff_t>(i));
  flags_[n] &= static_cast<std::uint8_t>(~flag_active);
}

node_id tree_builder::active_after_last_marker(tag t) const {
  for (std::size_t i = active_.size(); i-- > 0;) {
    node_id e = active_[i];
    if (e == no_node) return no_node;
    if (is_html(e, t)) return e;
  }
  return no_node;
}

// 13.2.4.4 "reconstruct the active formatting elements".
void tree_builder::reconstruct_active_formatting() {
  if (active_.empty()) return;
  node_id last = active_.back();
  if (last == no_node || in_open(last)) return;
  std::size_t i = active_.size() - 1;
  // Rewind to the entry after the last marker or open element.
  while (i > 0) {
    node_id e = active_[i - 1];
    if (e == no_node || in_open(e)) break;
    --i;
  }
  // Create: clone each entry from there on, insert it, and replace the entry.
  for (; i < active_.size(); ++i) {
    node_id old = active_[i];
    insertion_place place = appropriate_place();
    node_id fresh = clone_element(old);
    insert_at(place, fresh);
    push_open(fresh);
    flags_[old] &= static_cast<std::uint8_t>(~flag_active);
    active_[i] = fresh;
    flags_[fresh] |= flag_active;
  }
}

}  // namespace html
