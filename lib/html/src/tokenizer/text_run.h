// A run of text being built for a token: a view into the input for as long
// as what is appended is the input itself, contiguous; a copy from the first
// byte that is not (a decoded character reference, U+FFFD for U+0000, a
// lower-cased letter). Plain text and attribute values are never copied.
//
// The copy lives in a buffer the run's owner passes to each call, so that a
// run is three words and trivially copyable, and the runs of one tag (its
// name, each attribute's name and value) share one buffer that keeps its
// capacity across tags. Runs that share a buffer are built one after the
// other: only the run whose copy ends the buffer may be appended to. The
// owner empties the buffer when it starts a token.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace html::tokenization {

class text_run {
 public:
  void clear() noexcept {
    size_ = 0;
    in_buffer_ = 0;
  }

  bool empty() const noexcept { return size_ == 0; }

  // Whether view() points into the input, and so stays valid as long as it.
  bool is_input_view() const noexcept { return in_buffer_ == 0; }

  void append_input(std::string& buffer, const char* first, std::size_t n) {
    if (is_input_view()) {
      if (size_ == 0) {
        first_ = address(first);
        size_ = n;
        return;
      }
      if (first_ + size_ == address(first)) {
        size_ += n;
        return;
      }
    }
    append_copy(buffer, std::string_view(first, n));
  }

  void append_copy(std::string& buffer, std::string_view text) {
    if (is_input_view()) take_copy(buffer);
    assert(ends_buffer(buffer));
    buffer.append(text.data(), text.size());
    size_ += text.size();
  }

  void append_copy(std::string& buffer, char c) {
    if (is_input_view()) take_copy(buffer);
    assert(ends_buffer(buffer));
    buffer.push_back(c);
    ++size_;
  }

  // The run, in the input or in `buffer`, the one its appends were given;
  // valid until that buffer is next appended to or emptied. Without a
  // branch: an input view adds nothing to its address.
  std::string_view view(const std::string& buffer) const noexcept {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): an address or an offset, see first_
    return {reinterpret_cast<const char*>(first_ + (in_buffer_ & address(buffer.data()))), size_};
  }

 private:
  static std::uintptr_t address(const char* p) noexcept {
    return reinterpret_cast<std::uintptr_t>(p);
  }

  void take_copy(std::string& buffer) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): first_ is the input's address here
    buffer.append(reinterpret_cast<const char*>(first_), size_);
    first_ = buffer.size() - size_;
    in_buffer_ = ~std::uintptr_t{0};
  }

  bool ends_buffer(const std::string& buffer) const noexcept {
    return first_ + size_ == buffer.size();
  }

  // The run's first byte: its address while the run is a view into the
  // input (in_buffer_ is 0), its offset in the buffer once it is a copy
  // (in_buffer_ is all ones, the mask view() takes the buffer's address by).
  std::uintptr_t first_ = 0;
  std::size_t size_ = 0;
  std::uintptr_t in_buffer_ = 0;
};

}  // namespace html::tokenization
