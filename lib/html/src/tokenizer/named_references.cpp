#include "named_references.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace html::named_references {

const entry* longest_prefix_match(const char* first, const char* last) noexcept {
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
  // mostly write references whole ("&amp;", "&lt;"): one search of the
  // names with this first letter finds them, where the walk below narrows
  // the range again for every character.
  const std::size_t window = std::min<std::size_t>(longest_name, static_cast<std::size_t>(last - first));
  if (const void* semicolon = std::memchr(first, ';', window); semicolon != nullptr) {
    const std::string_view whole(first, static_cast<std::size_t>(static_cast<const char*>(semicolon) - first) + 1);
    const entry* at = std::lower_bound(lo, hi, whole, [](const entry& e, std::string_view n) { return e.name < n; });
    if (at != hi && at->name == whole) return at;
  }
  const entry* best = lo->name.size() == 1 ? lo : nullptr;
  const std::size_t limit = std::min<std::size_t>(longest_name, static_cast<std::size_t>(last - first));
  for (std::size_t depth = 1; depth < limit; ++depth) {
    const int c = static_cast<unsigned char>(first[depth]);
    auto key = [depth](const entry& e) {
      return e.name.size() > depth ? static_cast<int>(static_cast<unsigned char>(e.name[depth])) : -1;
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
