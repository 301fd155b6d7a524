// The storage behind html::document: one array of node records, one array of
// attributes and an arena of string bytes. Nothing here allocates per node.
#pragma once

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <string_view>
#include <vector>

#include "html/html.h"
#include "tree/mapped_memory.h"

namespace html {

// Bytes copied out of the tokenizer's short-lived views. Blocks never move, so
// views into them stay valid for the life of the document.
class string_arena {
 public:
  string_arena() = default;
  string_arena(const string_arena&) = delete;
  string_arena& operator=(const string_arena&) = delete;
  ~string_arena() {
    for (auto& [p, n] : blocks_) mapped_memory::unmap(p, n);
  }
  // Size of the first block, from what the caller expects to store.
  void expect(std::size_t bytes) {
    if (blocks_.empty()) next_block_ = std::max<std::size_t>(bytes, 4096);
  }

  char* allocate(std::size_t n) {
    if (n > left_) grow(n);
    char* p = cursor_;
    cursor_ += n;
    left_ -= n;
    return p;
  }
  std::string_view copy(std::string_view s) {
    if (s.empty()) return {};
    char* p = allocate(s.size());
    std::memcpy(p, s.data(), s.size());
    return {p, s.size()};
  }
  // True when `end` is the arena's current allocation point, so the bytes
  // before it can grow in place by up to extendable() bytes.
  bool at_top(const char* end) const { return end == cursor_; }
  std::size_t extendable() const { return left_; }
  std::size_t bytes() const { return reserved_; }

 private:
  void grow(std::size_t n) {
    std::size_t size = next_block_;
    if (next_block_ < max_block) next_block_ *= 2;
    if (size < n) size = n;
    size = mapped_memory::round_to_pages(size);
    // The list's room first: a block is never held by nothing, even when
    // the list cannot grow.
    if (blocks_.size() == blocks_.capacity()) blocks_.reserve(std::max<std::size_t>(8, 2 * blocks_.size()));
    char* p = static_cast<char*>(mapped_memory::map(size));
    if (p == nullptr) throw std::bad_alloc();
    blocks_.emplace_back(p, size);
    cursor_ = p;
    left_ = size;
    reserved_ += size;
  }
  static constexpr std::size_t max_block = std::size_t{1} << 20;
  std::vector<std::pair<char*, std::size_t>> blocks_;
  char* cursor_ = nullptr;
  std::size_t left_ = 0;
  std::size_t next_block_ = 4096;
  std::size_t reserved_ = 0;
};

struct node_record {
  node_kind kind = node_kind::element;
  element_namespace ns = element_namespace::html;
  tag name_tag = tag::unknown;
  node_id parent = no_node;
  node_id first_child = no_node;
  node_id last_child = no_node;
  node_id next_sibling = no_node;
  node_id previous_sibling = no_node;
  // Elements: their attributes are attrs[attr_begin, attr_begin + attr_count).
  // Doctypes: public and system id are two records there.
  // Text: attr_count is the byte capacity reserved for `str` to grow into.
  std::uint32_t attr_begin = 0;
  std::uint32_t attr_count = 0;
  // Element local name, text or comment data, doctype name.
  std::string_view str;
};

struct document::storage {
  mapped_array<node_record> nodes;
  mapped_array<attribute> attrs;
  string_arena strings;
  quirks_mode mode = quirks_mode::no_quirks;
  std::size_t errors = 0;
  node_id fragment_root = no_node;
};

namespace detail {
struct tree_access {
  using storage = document::storage;
  static document::storage& of(document& d) { return *d.s_; }
  static const document::storage& of(const document& d) { return *d.s_; }
};
}  // namespace detail

}  // namespace html
