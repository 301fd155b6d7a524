// The storage behind html::document: one array of node records, one array of
// attributes and an arena of string bytes. Nothing here allocates per node.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "html/html.h"
#include "memory/block_memory.h"

namespace html {

// n bytes, sizeof(Word) <= n <= 2 * sizeof(Word), as a word from each end
// (overlapping in the middle): two loads, two stores.
template <class Word>
inline void copy_ends(char* to, const char* from, std::size_t n) noexcept {
  Word head, tail;
  std::memcpy(&head, from, sizeof(Word));
  std::memcpy(&tail, from + n - sizeof(Word), sizeof(Word));
  std::memcpy(to, &head, sizeof(Word));
  std::memcpy(to + n - sizeof(Word), &tail, sizeof(Word));
}

// memcpy for the short strings most names, values and texts are: up to 16
// bytes inline, and the library's call beyond (a call and its size
// dispatch cost more than such a copy).
inline void copy_bytes(char* to, const char* from, std::size_t n) noexcept {
  if (n > 16) {
    std::memcpy(to, from, n);
  } else if (n >= 8) {
    copy_ends<std::uint64_t>(to, from, n);
  } else if (n >= 4) {
    copy_ends<std::uint32_t>(to, from, n);
  } else if (n != 0) {
    // 1 to 3 bytes: the first, the middle and the last, overlapping.
    const char first = from[0], middle = from[n / 2], last = from[n - 1];
    to[0] = first;
    to[n / 2] = middle;
    to[n - 1] = last;
  }
}

// Bytes copied out of the tokenizer's short-lived views. Blocks never move, so
// views into them stay valid for the life of the document.
class string_arena {
 public:
  string_arena() = default;
  string_arena(const string_arena&) = delete;
  string_arena& operator=(const string_arena&) = delete;
  ~string_arena() {
    for (const block_memory::block& b : blocks_) block_memory::release(b);
  }
  // Size of the first block, from what the caller expects to store.
  void expect(std::size_t bytes) {
    if (blocks_.empty()) next_block_ = std::max<std::size_t>(bytes, 4096);
  }

  char* allocate(std::size_t n) {
    if (n > left_) [[unlikely]]
      grow(n);
    char* p = cursor_;
    cursor_ += n;
    left_ -= n;
    return p;
  }
  std::string_view copy(std::string_view s) {
    if (s.empty()) return {};
    char* p = allocate(s.size());
    copy_bytes(p, s.data(), s.size());
    return {p, s.size()};
  }
  // True when `end` is the arena's current allocation point, so the bytes
  // before it can grow in place by up to extendable() bytes.
  bool at_top(const char* end) const { return end == cursor_; }
  std::size_t extendable() const { return left_; }

 private:
  // Out of line, so that allocate() stays a compare and two adds inlined
  // into every copy.
  [[gnu::noinline]] void grow(std::size_t n) {
    std::size_t size = next_block_;
    if (next_block_ < max_block) next_block_ *= 2;
    if (size < n) size = n;
    // Room for the entry first: a block allocated and then not recorded,
    // because recording it ran out of memory, would never be released.
    if (blocks_.size() == blocks_.capacity())
      blocks_.reserve(blocks_.empty() ? 8 : blocks_.capacity() * 2);
    const block_memory::block b = block_memory::allocate(size);
    if (b.bytes == nullptr) throw std::bad_alloc();
    blocks_.push_back(b);
    cursor_ = static_cast<char*>(b.bytes);
    left_ = b.size;
  }
  static constexpr std::size_t max_block = std::size_t{1} << 20;
  std::vector<block_memory::block> blocks_;
  char* cursor_ = nullptr;
  std::size_t left_ = 0;
  std::size_t next_block_ = 4096;
};

// An element's attributes: attrs[begin, begin + count).
struct attribute_range {
  std::uint32_t begin;
  std::uint32_t count;
};

// A doctype's public and system ids: their bytes follow the doctype's name in
// the string arena, public id first (see doctype_public_id below).
struct doctype_id_lengths {
  std::uint32_t public_id;
  std::uint32_t system_id;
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
  // What a node holds besides `str`; `kind` says which member is in use.
  // Other kinds (document, fragment, comment) use none and leave
  // `attributes` empty.
  union {
    attribute_range attributes{};    // element
    std::uint32_t text_capacity;     // text: bytes at str.data() it may grow into in place
    doctype_id_lengths doctype_ids;  // doctype
  };
  // Element local name, text or comment data, doctype name.
  std::string_view str;
};
// One record per node, in one array that every tree walk reads: it stays
// six words.
static_assert(sizeof(node_record) == 48);

inline std::string_view doctype_public_id(const node_record& r) {
  return {r.str.data() + r.str.size(), r.doctype_ids.public_id};
}
inline std::string_view doctype_system_id(const node_record& r) {
  return {r.str.data() + r.str.size() + r.doctype_ids.public_id, r.doctype_ids.system_id};
}

struct document::storage {
  block_array<node_record> nodes;
  block_array<attribute> attrs;
  string_arena strings;
  quirks_mode mode = quirks_mode::no_quirks;
  bool scripting = true;  // the scripting flag of the parse that built it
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
