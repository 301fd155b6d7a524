#pragma once

// Growable UTF-8 output for the decoders. The buffer is kept sized ahead of
// the write position so the hot loops write through a raw pointer; each write
// first makes room for the most it can emit.

#include <cstddef>
#include <cstring>
#include <string>

#include "infra/infra.h"

namespace encoding::detail {

class utf8_sink {
 public:
  explicit utf8_sink(std::size_t expected_size) { buffer_.resize(expected_size + 16); }

  // Room for at least `n` more bytes.
  void reserve(std::size_t n) {
    if (buffer_.size() - length_ < n) grow(n);
  }

  // Unchecked writes: the caller has reserved room.
  void put_byte_unchecked(unsigned char b) noexcept { buffer_[length_++] = static_cast<char>(b); }
  void put_unchecked(char32_t cp) noexcept {
    length_ += infra::encode_utf8(cp, buffer_.data() + length_);
  }

  // Raw access for loops that write many bytes after one reserve().
  unsigned char* position() noexcept {
    return reinterpret_cast<unsigned char*>(buffer_.data()) + length_;
  }
  void advance(std::size_t n) noexcept { length_ += n; }

  void put(char32_t cp) {
    reserve(4);
    put_unchecked(cp);
  }
  void put_error() { put(infra::replacement_character); }
  void append(const unsigned char* bytes, std::size_t n) {
    reserve(n);
    std::memcpy(buffer_.data() + length_, bytes, n);
    length_ += n;
  }

  std::string finish() && {
    buffer_.resize(length_);
    return std::move(buffer_);
  }

 private:
  void grow(std::size_t n) {
    std::size_t const want = length_ + n;
    std::size_t size = buffer_.size() * 2;
    if (size < want) size = want;
    buffer_.resize(size);
  }

  std::string buffer_;
  std::size_t length_ = 0;
};

}  // namespace encoding::detail
