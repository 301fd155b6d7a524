// Counts kept by hash: of the active formatting elements per
// signature, of the open foreign elements per name. One flat table with
// linear probing, so that a count costs one look at one place in memory,
// where a node per key would cost a pointer walk, an allocation, and a
// release at the end of the parse. Deletion shifts later entries back (no
// tombstones), so a table whose keys come and go keeps its probes short.
// Its block is the tree's kind of memory (memory/block_memory.h): a table
// too large for the caches is at least in huge pages.
//
// Keys are folded to 32 bits, so that an entry is eight bytes: keys that
// fold alike share a count, and a count is never less than the true one.
// Both users read a count as "may be there" and look before they act.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "memory/block_memory.h"

namespace html {

class hash_counts {
 public:
  std::uint32_t count(std::uint64_t wide_key) const {
    if (slots_.empty()) return 0;
    const std::uint32_t key = fold(wide_key);
    for (std::size_t i = home(key);; i = next(i)) {
      const slot& s = slots_[i];
      if (s.count == 0) return 0;
      if (s.key == key) return s.count;
    }
  }
  void add(std::uint64_t wide_key) {
    if ((used_ + 1) * 2 > slots_.size()) grow();
    const std::uint32_t key = fold(wide_key);
    for (std::size_t i = home(key);; i = next(i)) {
      slot& s = slots_[i];
      if (s.count == 0) {
        s = {key, 1};
        ++used_;
        return;
      }
      if (s.key == key) {
        ++s.count;
        return;
      }
    }
  }
  // One less of a key that is counted.
  void remove(std::uint64_t wide_key) {
    const std::uint32_t key = fold(wide_key);
    std::size_t i = home(key);
    while (slots_[i].key != key || slots_[i].count == 0) i = next(i);
    if (--slots_[i].count != 0) return;
    // Backward shift: pull each later entry of the run into the hole when
    // its home does not lie between the hole and it.
    for (std::size_t j = next(i); slots_[j].count != 0; j = next(j)) {
      const std::size_t h = home(slots_[j].key);
      if (i < j ? (h <= i || h > j) : (h <= i && h > j)) {
        slots_[i] = slots_[j];
        i = j;
      }
    }
    slots_[i].count = 0;
    --used_;
  }

 private:
  struct slot {
    std::uint32_t key;
    std::uint32_t count;  // 0: free
  };
  static std::uint32_t fold(std::uint64_t key) {
    return static_cast<std::uint32_t>(key ^ (key >> 32));
  }
  std::size_t home(std::uint32_t key) const {
    // Fibonacci hashing: the product's high bits, well mixed, pick the place.
    return static_cast<std::size_t>((key * 0x9e3779b97f4a7c15ull) >> shift_);
  }
  std::size_t next(std::size_t i) const { return (i + 1) & (slots_.size() - 1); }
  [[gnu::noinline]] void grow() {
    block_array<slot> old = std::move(slots_);
    slots_.resize(old.empty() ? 32 : old.size() * 2, slot{0, 0});
    shift_ = 64 - std::countr_zero(slots_.size());
    used_ = 0;
    for (std::size_t k = 0; k != old.size(); ++k) {
      const slot& s = old[k];
      if (s.count == 0) continue;
      std::size_t i = home(s.key);
      while (slots_[i].count != 0) i = next(i);
      slots_[i] = s;
      ++used_;
    }
  }
  block_array<slot> slots_;
  std::size_t used_ = 0;
  int shift_ = 64;
};

}  // namespace html
