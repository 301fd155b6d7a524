// The HTTP token code points, against RFC 9110's other way of saying them
// (section 5.6.2): the visible ASCII characters but the delimiters.
#include <gtest/gtest.h>

#include <string_view>

#include "infra/infra.h"

namespace {

TEST(infra_code_points, http_token_code_points_are_visible_ascii_but_the_delimiters) {
  constexpr std::string_view delimiters = "\"(),/:;<=>?@[\\]{}";
  int tokens = 0;
  for (int b = 0; b != 256; ++b) {
    const char c = static_cast<char>(b);
    const bool visible = b >= 0x21 && b <= 0x7E;
    EXPECT_EQ(infra::is_http_token_code_point(c),
              visible && delimiters.find(c) == std::string_view::npos)
        << "byte " << b;
    tokens += infra::is_http_token_code_point(c) ? 1 : 0;
  }
  EXPECT_EQ(tokens, 62 + 15);  // the ASCII alphanumerics and "!#$%&'*+-.^_`|~"
}

}  // namespace
