// docs/ARCHITECTURE.md's table of lib/http's error codes holds one row for
// each code of the list in http.h, and no row for a code that is not there.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <string_view>

#include "http/http.h"

namespace {

TEST(http_error_codes, each_has_words_or_carries_them_and_a_row_in_the_architecture) {
  std::ifstream in(AUTHORSIFT_ARCHITECTURE_MD);
  ASSERT_TRUE(in) << "cannot read " << AUTHORSIFT_ARCHITECTURE_MD;
  std::set<std::string> rows;
  bool in_table = false;
  for (std::string line; std::getline(in, line);) {
    // "| error code | ...", then "| `code` | arises in | phase → kind |"
    // rows to the first line that is no row.
    if (line.starts_with("| error code |")) in_table = true;
    if (!line.starts_with("|")) in_table = false;
    if (!in_table || !line.starts_with("| `")) continue;
    const std::size_t end = line.find('`', 3);
    if (end != std::string::npos && line.compare(end, 3, "` |") == 0) {
      rows.insert(line.substr(3, end - 3));
    }
  }
  std::set<std::string> codes;
#define AUTHORSIFT_HTTP_ERROR_CHECK(name, words)                                             \
  codes.insert(#name);                                                                       \
  EXPECT_EQ(http::describe(http::error_code::name).empty(), std::string_view(words).empty()) \
      << #name;
  AUTHORSIFT_HTTP_ERROR_CODES(AUTHORSIFT_HTTP_ERROR_CHECK)
#undef AUTHORSIFT_HTTP_ERROR_CHECK
  for (const std::string& code : codes) EXPECT_TRUE(rows.contains(code)) << "no row for " << code;
  for (const std::string& row : rows) EXPECT_TRUE(codes.contains(row)) << "no code " << row;
}

}  // namespace
