/*
 * Percent-encodes bytes one at a time and decodes each "%XY" escape back to one byte, copying all
 * else unchanged.
 */
#include "percent_encode.h"

#include "code_points.h"
#include "url/url.h"

namespace url::detail {

void append_percent_encoded(std::string& out, std::string_view bytes, encode_set set) {
  for (char c : bytes) append_percent_encoded(out, c, set);
}

}  // namespace url::detail

namespace url {

std::string percent_decode(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    const char c = input[i];
    // A '%' lacking two hex digits after it, as in a trailing "%4", stays literal.
    if (c == '%' && i + 2 < input.size() && detail::is_ascii_hex_digit(input[i + 1]) &&
        detail::is_ascii_hex_digit(input[i + 2])) {
      out.push_back(static_cast<char>(detail::hex_value(input[i + 1]) * 16 +
                                      detail::hex_value(input[i + 2])));
      // With the loop's ++i, skips past both hex digits.
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace url
