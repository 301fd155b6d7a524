#include "named_references.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "infra/infra.h"

namespace html::named_references {

namespace {

// infra::is_ascii_alphanumeric as a table: one load per byte of the name.
constexpr auto alphanumeric = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c != 256; ++c) t[c] = infra::is_ascii_alphanumeric(static_cast<char>(c));
  return t;
}();

// The entry whose name is the input's letters and digits up to and with a
// ";" right after them, or nullptr.
const entry* whole_name_match(const char* first, const char* last) noexcept {
  const std::size_t limit =
      std::min<std::size_t>(longest_name, static_cast<std::size_t>(last - first));
  std::uint32_t h = 2166136261u;
  for (std::size_t n = 0; n != limit; ++n) {
    const auto c = static_cast<unsigned char>(first[n]);
    h = (h ^ c) * 16777619u;
    if (c == ';') {
      const std::string_view name(first, n + 1);
      const std::size_t mask = whole_names_size - 1;
      for (std::size_t slot = h & mask; whole_names[slot] != 0; slot = (slot + 1) & mask) {
        const entry& e = table[whole_names[slot] - 1];
        if (e.name == name) return &e;
      }
      return nullptr;
    }
    if (!alphanumeric[c]) return nullptr;
  }
  return nullptr;
}

const entry* whole_name(std::string_view name) noexcept {
  return whole_name_match(name.data(), name.data() + name.size());
}

// The four references pages write far more than any other, whole, as their
// entries in the table: found once, when the program starts (until then
// common_match finds none, and the search finds them).
struct common_reference {
  const entry* lt = whole_name("lt;");
  const entry* gt = whole_name("gt;");
  const entry* amp = whole_name("amp;");
  const entry* quot = whole_name("quot;");
};
const common_reference common;

// One of the four at `first`, or nullptr: a compare of four bytes or five
// each, where the search hashes the name and compares it again.
const entry* common_match(const char* first, const char* last) noexcept {
  if (last - first < 5) return nullptr;  // near the end: the search copes
  if (std::memcmp(first + 1, "t;", 2) == 0) {
    if (first[0] == 'l') return common.lt;
    if (first[0] == 'g') return common.gt;
    return nullptr;
  }
  if (std::memcmp(first, "amp;", 4) == 0) return common.amp;
  if (std::memcmp(first, "quot;", 5) == 0) return common.quot;
  return nullptr;
}

}  // namespace

const entry* longest_prefix_match(const char* first, const char* last) noexcept {
  if (const entry* e = common_match(first, last)) return e;
  // Narrow the sorted range one character at a time. Within [lo, hi) every
  // name shares the first `depth` characters with the input, and the one
  // that is exactly that long (if any) sorts first.
  if (first == last || static_cast<unsigned char>(*first) >= 128) return nullptr;
  const auto c0 = static_cast<unsigned char>(*first);
  const entry* lo = table + by_first_character[c0];
  const entry* hi = table + by_first_character[c0 + 1];
  if (lo == hi) return nullptr;
  // A name that ends in ";" is the prefix of no other name, so when the
  // input up to its next ";" is a name, that is the longest match. Pages
  // mostly write references whole ("&amp;", "&lt;"): one probe of a hash
  // table finds them, where the walk below narrows the range again for
  // every character.
  if (const entry* whole = whole_name_match(first, last)) return whole;
  const entry* best = lo->name.size() == 1 ? lo : nullptr;
  const std::size_t limit =
      std::min<std::size_t>(longest_name, static_cast<std::size_t>(last - first));
  for (std::size_t depth = 1; depth < limit; ++depth) {
    const int c = static_cast<unsigned char>(first[depth]);
    auto key = [depth](const entry& e) {
      return e.name.size() > depth ? static_cast<int>(static_cast<unsigned char>(e.name[depth]))
                                   : -1;
    };
    if (hi - lo > 8) {
      lo = std::partition_point(lo, hi, [&](const entry& e) { return key(e) < c; });
      hi = std::partition_point(lo, hi, [&](const entry& e) { return key(e) <= c; });
    } else {
      while (lo != hi && key(*lo) < c) ++lo;
      const entry* end = lo;
      while (end != hi && key(*end) == c) ++end;
      hi = end;
    }
    if (lo == hi) break;
    if (lo->name.size() == depth + 1) best = lo;
  }
  return best;
}

}  // namespace html::named_references
