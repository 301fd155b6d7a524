// Memory for one document's tree, in a few large blocks from the C
// allocator. A scan parses one page after another, each tree about as large
// as the last: the blocks a released tree gives back are the ones the next
// tree is built in, already mapped and warm. Fresh kernel mappings per tree
// (even prefaulted ones) cost a page-table walk and a zeroed page for every
// 4 KiB, made and torn down again for every document; measured on a scan of
// 956 pages that was a quarter of the program's CPU time. A program that
// parses many pages does well to tell glibc to keep blocks of this size in
// its heap (M_MMAP_THRESHOLD, M_TRIM_THRESHOLD) rather than map and unmap
// each one.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace html {

// malloc, realloc and free of blocks whose sizes are rounded up to whole
// pages; the arrays and the string arena take the whole rounded size as
// their capacity. allocate and reallocate return nullptr on failure;
// contents are not zeroed.
namespace block_memory {
std::size_t round_to_pages(std::size_t bytes);
void* allocate(std::size_t bytes);
void* reallocate(void* block, std::size_t new_bytes);  // may move the block
void release(void* block);
}  // namespace block_memory

// A growable array of trivially copyable records in one block.
template <class T>
class block_array {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  block_array() = default;
  block_array(const block_array&) = delete;
  block_array& operator=(const block_array&) = delete;
  block_array(block_array&& o) noexcept
      : data_(std::exchange(o.data_, nullptr)),
        size_(std::exchange(o.size_, 0)),
        capacity_(std::exchange(o.capacity_, 0)) {}
  block_array& operator=(block_array&& o) noexcept {
    if (this != &o) {
      release();
      data_ = std::exchange(o.data_, nullptr);
      size_ = std::exchange(o.size_, 0);
      capacity_ = std::exchange(o.capacity_, 0);
    }
    return *this;
  }
  ~block_array() { release(); }

  void reserve(std::size_t n) {
    if (n <= capacity_) return;
    std::size_t bytes = block_memory::round_to_pages(n * sizeof(T));
    void* p =
        data_ == nullptr ? block_memory::allocate(bytes) : block_memory::reallocate(data_, bytes);
    if (p == nullptr) throw std::bad_alloc();
    data_ = static_cast<T*>(p);
    capacity_ = bytes / sizeof(T);
  }

  T& push_back(const T& value) {
    // `value` may be an element of this array (a clone copies its original's
    // attributes from it): copied out first, it survives the block moving.
    const T copy = value;
    if (size_ == capacity_) reserve(capacity_ < 64 ? 64 : capacity_ * 2);
    T* slot = new (data_ + size_) T(copy);
    ++size_;
    return *slot;
  }

  // A record built in place from arguments that are not elements of this
  // array: stored straight into its slot, with no temporary to copy (a
  // temporary's narrow stores, loaded back at once as wide ones, stall
  // store forwarding).
  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (size_ == capacity_) reserve(capacity_ < 64 ? 64 : capacity_ * 2);
    T* slot = new (data_ + size_) T{std::forward<Args>(args)...};
    ++size_;
    return *slot;
  }

  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T& back() { return data_[size_ - 1]; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  void release() {
    if (data_ != nullptr) block_memory::release(data_);
    data_ = nullptr;
    size_ = capacity_ = 0;
  }
  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace html
