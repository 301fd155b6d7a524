// WHATWG HTML, 13.5 Named character references: the table and the longest
// prefix match the named character reference state (13.2.5.73) needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace html::named_references {

struct entry {
  std::string_view name;   // without the leading "&"; ends in ";" unless legacy
  std::string_view value;  // UTF-8, one or two code points
};

// Generated (lib/html/generated/named_references_table.cpp), sorted bytewise
// by name, so every name directly precedes the names it is a prefix of.
extern const entry table[];
extern const std::size_t table_size;
// The names starting with byte c < 128 are the entries from
// by_first_character[c] up to by_first_character[c + 1].
extern const std::uint16_t by_first_character[129];
extern const std::size_t longest_name;
// The names that end in ";", by hash: an open-addressing table (linear
// probing from FNV-1a of the name's bytes, masked to the size, a power of
// two) of entry indexes + 1, 0 for a free slot.
extern const std::uint16_t whole_names[];
extern const std::size_t whole_names_size;

// The entry whose name is the longest prefix of [first, last), or nullptr:
// "consume the maximum number of characters possible" where the consumed
// characters are one of the identifiers in the table.
const entry* longest_prefix_match(const char* first, const char* last) noexcept;

}  // namespace html::named_references
