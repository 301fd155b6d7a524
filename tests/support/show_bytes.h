// Byte strings spelled as hex, so that a failed comparison shows which
// bytes differ: "E3 81 82".
#pragma once

#include <string>
#include <string_view>

namespace test_support {

inline std::string show_bytes(std::string_view s) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace test_support
