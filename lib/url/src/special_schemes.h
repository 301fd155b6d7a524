// WHATWG URL, 4.1 URL representation: the special schemes and their default
// ports, the one list the parser and the serializer read.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace url::detail {

struct special_scheme {
  std::string_view scheme;
  std::optional<std::uint16_t> default_port;
};

inline constexpr std::array<special_scheme, 6> special_schemes = {{
    {"ftp", 21},
    {"file", std::nullopt},
    {"http", 80},
    {"https", 443},
    {"ws", 80},
    {"wss", 443},
}};

// The entry of `scheme`, or nullptr when it is not special.
constexpr const special_scheme* find_special_scheme(std::string_view scheme) noexcept {
  // Unrolled, each compare is against a literal of known length.
#pragma GCC unroll 6
  for (const special_scheme& s : special_schemes) {
    if (s.scheme == scheme) return &s;
  }
  return nullptr;
}

}  // namespace url::detail
