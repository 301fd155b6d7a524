#include "memory/block_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace html::block_memory {

namespace {

// The size of a huge page on x86-64 and arm64 with 4 KiB pages; where it is
// another, the advice is only a rounding that costs nothing more.
constexpr std::size_t huge_page = std::size_t{2} << 20;

std::size_t round_up(std::size_t bytes, std::size_t unit) {
  return (bytes + unit - 1) / unit * unit;
}

std::size_t page_size() {
  static const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return page;
}

std::size_t heap_size(std::size_t bytes) { return round_up(bytes, page_size()); }
std::size_t mapping_size(std::size_t bytes) { return round_up(bytes, huge_page); }

block map(std::size_t bytes) {
  const std::size_t size = mapping_size(bytes);
  void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return {};
  // Advice only: where huge pages are off, or none are free, the mapping
  // is backed by small pages as any other.
  ::madvise(p, size, MADV_HUGEPAGE);
  return {p, size};
}

block resize(block b, std::size_t bytes) {
  const std::size_t size = mapping_size(bytes);
  void* p = ::mremap(b.bytes, b.size, size, MREMAP_MAYMOVE);
  if (p == MAP_FAILED) return {};
  return {p, size};
}

// Mappings of released trees, kept for the next tree's large blocks: their
// pages are faulted in already, where a fresh mapping would fault in and
// zero every page again, which for a tree built at the speed of a copy
// costs as much as building it. At most `limit` bytes are kept, in a few
// mappings, the largest that were released.
class kept_mappings {
 public:
  // A kept mapping of at least `size` bytes, the smallest there is, else
  // the largest grown to `size`, else a new one; a null block when there
  // is no memory for it.
  block take(std::size_t size) {
    block m{};
    {
      const std::lock_guard<std::mutex> hold(lock_);
      if (count_ != 0) {
        // The smallest that is large enough, else the largest.
        std::size_t pick = 0;
        for (std::size_t i = 1; i != count_; ++i) {
          const bool fits = kept_[i].size >= size, picked_fits = kept_[pick].size >= size;
          if (fits ? !picked_fits || kept_[i].size < kept_[pick].size
                   : !picked_fits && kept_[i].size > kept_[pick].size)
            pick = i;
        }
        m = kept_[pick];
        kept_[pick] = kept_[--count_];
        bytes_ -= m.size;
      }
    }
    if (m.bytes == nullptr) return map(size);
    if (m.size >= size) return m;
    const block grown = resize(m, size);
    if (grown.bytes == nullptr) ::munmap(m.bytes, m.size);
    return grown;
  }

  void give_back(block b) {
    block unkept = b;
    const std::size_t size = b.size;
    {
      const std::lock_guard<std::mutex> hold(lock_);
      // Make room by letting smaller ones go, one at most: what is kept
      // then is never less than before.
      if (count_ == kept_.size() || bytes_ + size > limit) {
        const auto smallest =
            std::min_element(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(count_),
                             [](const block& x, const block& y) { return x.size < y.size; });
        if (count_ != 0 && smallest->size < size && bytes_ - smallest->size + size <= limit) {
          std::swap(*smallest, unkept);
          bytes_ += smallest->size - unkept.size;
        }
      } else {
        kept_[count_++] = unkept;
        bytes_ += size;
        unkept = {};
      }
    }
    if (unkept.bytes != nullptr) ::munmap(unkept.bytes, unkept.size);
  }

 private:
  static constexpr std::size_t limit = std::size_t{128} << 20;
  std::mutex lock_;
  std::array<block, 8> kept_{};
  std::size_t count_ = 0;
  std::size_t bytes_ = 0;
};

kept_mappings& kept() {
  // Never destroyed: trees released during exit may still give blocks back.
  static kept_mappings* const k = new kept_mappings;
  return *k;
}

}  // namespace

block allocate(std::size_t bytes) {
  if (bytes > large) return kept().take(bytes);
  const std::size_t size = heap_size(bytes);
  return {std::malloc(size), size};
}

block reallocate(block b, std::size_t bytes) {
  if (b.size > large) return resize(b, bytes);
  if (bytes <= large) {
    const std::size_t size = heap_size(bytes);
    return {std::realloc(b.bytes, size), size};
  }
  // From the heap to a mapping: copied once.
  const block mapped = kept().take(bytes);
  if (mapped.bytes == nullptr) return {};
  std::memcpy(mapped.bytes, b.bytes, b.size);
  std::free(b.bytes);
  return mapped;
}

void release(block b) {
  if (b.size > large) {
    kept().give_back(b);
  } else {
    std::free(b.bytes);
  }
}

}  // namespace html::block_memory
