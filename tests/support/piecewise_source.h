// A byte source for http::read_response that hands out a string in pieces,
// so that a test or fuzz target can check the reader gives the same outcome
// however the bytes arrive.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <string_view>

#include "http/http_internal.h"

namespace test_support {

// Serves `bytes` `piece` bytes a read (0: as many as each read asks for),
// then `end` at every read after the last byte. Counts every read in
// `*reads` when given. `bytes` must outlive the source.
inline http::byte_source piecewise_source(std::string_view bytes, std::size_t piece,
                                          http::source_end end, std::size_t* reads = nullptr) {
  return [bytes, piece, end, reads,
          offset = std::size_t{0}](std::span<char> into) mutable -> http::source_read {
    if (reads != nullptr) ++*reads;
    if (offset == bytes.size()) return {0, end};
    std::size_t n = std::min(into.size(), bytes.size() - offset);
    if (piece != 0) n = std::min(n, piece);
    std::copy_n(bytes.data() + offset, n, into.data());
    offset += n;
    return {n, http::source_end::none};
  };
}

}  // namespace test_support
