// A run of text being built for a token: a view into the input for as long
// as what is appended is the input itself, contiguous; a copy from the first
// byte that is not (a decoded character reference, U+FFFD for U+0000, a
// lower-cased letter). Plain text and attribute values are never copied.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace html::tokenization {

class text_run {
 public:
  text_run() = default;
  // A moved buffer may hold its text in itself (a short string), so a move
  // points the view at its new place.
  text_run(text_run&& other) noexcept
      : first_(other.first_),
        size_(other.size_),
        owned_(other.owned_),
        buffer_(std::move(other.buffer_)) {
    if (owned_) sync();
  }
  text_run& operator=(text_run&& other) noexcept {
    first_ = other.first_;
    size_ = other.size_;
    owned_ = other.owned_;
    buffer_ = std::move(other.buffer_);
    if (owned_) sync();
    return *this;
  }
  text_run(const text_run&) = delete;
  text_run& operator=(const text_run&) = delete;

  // The buffer is left as it is: take_copy() overwrites it.
  void clear() noexcept {
    first_ = nullptr;
    size_ = 0;
    owned_ = false;
  }

  bool empty() const noexcept { return size_ == 0; }

  // Whether view() points into the input, and so stays valid as long as it.
  bool is_input_view() const noexcept { return !owned_; }

  void append_input(const char* first, std::size_t n) {
    if (!owned_) {
      if (size_ == 0) {
        first_ = first;
        size_ = n;
        return;
      }
      if (first_ + size_ == first) {
        size_ += n;
        return;
      }
      take_copy();
    }
    buffer_.append(first, n);
    sync();
  }

  void append_copy(std::string_view text) {
    if (!owned_) take_copy();
    buffer_.append(text);
    sync();
  }

  void append_copy(char c) {
    if (!owned_) take_copy();
    buffer_.push_back(c);
    sync();
  }

  // [first_, first_ + size_) is the run either way: the input, or the
  // buffer once it is owned (kept in step by sync() on every append).
  std::string_view view() const noexcept { return std::string_view(first_, size_); }

 private:
  void take_copy() {
    buffer_.assign(first_, size_);
    owned_ = true;
  }

  void sync() noexcept {
    first_ = buffer_.data();
    size_ = buffer_.size();
  }

  const char* first_ = nullptr;
  std::size_t size_ = 0;
  bool owned_ = false;
  std::string buffer_;  // keeps its capacity across tokens
};

}  // namespace html::tokenization
