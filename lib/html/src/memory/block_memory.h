// Memory for one document's parse, in a few large blocks: the tree's, its
// builder's lists, and the tokenizer's for a tag's attributes. A scan parses one page after
// another, each tree about as large as the last: the blocks a released tree
// gives back are the ones the next tree is built in, already mapped and
// warm. Fresh kernel mappings per tree (even prefaulted ones)
// cost a page-table walk and a zeroed page for every 4 KiB, made and torn
// down again for every document; measured on a scan of 956 pages that was a
// quarter of the program's CPU time. Blocks of a page's size come from the C
// allocator, and a program that parses many pages does well to tell glibc to
// keep them in its heap (M_MMAP_THRESHOLD, M_TRIM_THRESHOLD) rather than map
// and unmap each one. Blocks past `large` are this file's own: glibc would
// map each afresh and copy it to grow it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace html {

// Blocks for the arrays and the string arena, which take a block's whole
// size as their capacity. Blocks up to `large` bytes come from the C
// allocator, rounded up to whole pages. Larger ones, which only very large
// documents need, are mapped directly, in whole huge pages, advised to be
// backed by them where the system allows: a huge page is faulted in and
// translated once per 2 MiB rather than once per 4 KiB, and a mapping grows
// by moving its page tables (mremap), not by copying its bytes. A released
// tree's mappings are kept for the next tree's (see block_memory.cpp), so a
// block may come larger than asked for. allocate and reallocate return a
// null block on failure; contents are not zeroed.
namespace block_memory {
constexpr std::size_t large = std::size_t{2} << 20;
struct block {
  void* bytes = nullptr;
  std::size_t size = 0;
};
block allocate(std::size_t bytes);
block reallocate(block b, std::size_t bytes);  // may move the block
void release(block b);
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
        capacity_(std::exchange(o.capacity_, 0)),
        block_size_(std::exchange(o.block_size_, 0)) {}
  block_array& operator=(block_array&& o) noexcept {
    if (this != &o) {
      release();
      data_ = std::exchange(o.data_, nullptr);
      size_ = std::exchange(o.size_, 0);
      capacity_ = std::exchange(o.capacity_, 0);
      block_size_ = std::exchange(o.block_size_, 0);
    }
    return *this;
  }
  ~block_array() { release(); }

  void reserve(std::size_t n) {
    if (n <= capacity_) return;
    const block_memory::block b =
        data_ == nullptr ? block_memory::allocate(n * sizeof(T))
                         : block_memory::reallocate({data_, block_size_}, n * sizeof(T));
    if (b.bytes == nullptr) throw std::bad_alloc();
    data_ = static_cast<T*>(b.bytes);
    block_size_ = b.size;
    capacity_ = b.size / sizeof(T);
  }

  // n records: the first ones kept, any added copies of `value`.
  void resize(std::size_t n, const T& value) {
    reserve(n);
    if (n > size_) std::fill(data_ + size_, data_ + n, value);
    size_ = n;
  }
  // n records: the first ones kept, any added left as the block had them,
  // for the caller to write before it reads them.
  void resize_for_overwrite(std::size_t n) {
    reserve(n);
    size_ = n;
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

  void pop_back() { --size_; }

  // `value` put before `at`, the records from there moved up one.
  void insert(const T* at, const T& value) {
    const auto i = static_cast<std::size_t>(at - data_);
    const T copy = value;  // as in push_back
    push_back(copy);
    std::copy_backward(data_ + i, data_ + size_ - 1, data_ + size_);
    data_[i] = copy;
  }
  void erase(const T* at) {
    T* first = data_ + (at - data_);
    std::copy(first + 1, data_ + size_, first);
    --size_;
  }

  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T& front() { return data_[0]; }
  const T& front() const { return data_[0]; }
  T& back() { return data_[size_ - 1]; }
  const T& back() const { return data_[size_ - 1]; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  void release() {
    if (data_ != nullptr) block_memory::release({data_, block_size_});
    data_ = nullptr;
    size_ = capacity_ = block_size_ = 0;
  }
  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::size_t block_size_ = 0;  // data_'s block: capacity_ records and what is left over
};

}  // namespace html
