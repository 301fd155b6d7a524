// FNV-1a, 64 bits: the one hash of the tree builder's small tables (the
// merged html and body attribute names, the open foreign elements by name,
// the active formatting elements' signatures).
#pragma once

#include <cstdint>
#include <string_view>

namespace html::fnv1a {

inline constexpr std::uint64_t offset_basis = 0xcbf29ce484222325ull;
inline constexpr std::uint64_t prime = 0x100000001b3ull;

constexpr std::uint64_t step(std::uint64_t h, unsigned char byte) { return (h ^ byte) * prime; }

inline std::uint64_t over(std::uint64_t h, std::string_view bytes) {
  for (const char c : bytes) h = step(h, static_cast<unsigned char>(c));
  return h;
}

}  // namespace html::fnv1a
