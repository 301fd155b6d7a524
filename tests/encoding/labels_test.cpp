// Label lookup against the standard's own label table (encodings.json).

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "encoding/encoding.h"
#include "test_support.h"

namespace {

using encoding::get_encoding;
using encoding::name;

// (label, encoding name) for every label in encodings.json. The file is a
// list of groups, each a list of {"labels": [...], "name": "..."}; reading the
// quoted strings in order is enough to pair them up.
std::vector<std::pair<std::string, std::string>> standard_labels() {
  std::string const json = encoding_test::read_data_file("encodings.json");
  std::vector<std::pair<std::string, std::string>> result;
  std::vector<std::string> pending_labels;
  bool in_labels = false;
  bool expect_name = false;
  for (std::size_t i = 0; i < json.size(); ++i) {
    char const c = json[i];
    if (c == ']') in_labels = false;
    if (c != '"') continue;
    std::size_t const close = json.find('"', i + 1);
    std::string const s = json.substr(i + 1, close - i - 1);
    i = close;
    if (in_labels) {
      pending_labels.push_back(s);
    } else if (expect_name) {
      for (auto& label : pending_labels) result.emplace_back(std::move(label), s);
      pending_labels.clear();
      expect_name = false;
    } else if (s == "labels") {
      in_labels = true;
    } else if (s == "name") {
      expect_name = true;
    }
  }
  return result;
}

TEST(labels, every_label_of_the_standard_names_its_encoding) {
  const auto labels = standard_labels();
  ASSERT_GT(labels.size(), 200u) << "encodings.json did not read as expected";
  for (const auto& [label, encoding_name] : labels) {
    const auto e = get_encoding(label);
    ASSERT_TRUE(e.has_value()) << label;
    EXPECT_EQ(name(*e), encoding_name) << label;
    // Names are labels of their own encoding too, which checks name() for
    // every encoding (each appears in the table by its name, in some case).
    const auto by_name = get_encoding(name(*e));
    ASSERT_TRUE(by_name.has_value()) << encoding_name;
    EXPECT_EQ(*by_name, *e);
  }
}

TEST(labels, trimming_and_ascii_case_folding_only) {
  struct case_ {
    std::string label;
    std::optional<std::string_view> expected;
  };
  std::vector<case_> const cases = {
      {"utf-8", "UTF-8"},
      {"UTF-8", "UTF-8"},
      {" \t\n\f\rutf8 \r\n", "UTF-8"},
      {"Latin1", "windows-1252"},
      {"ISO-8859-1", "windows-1252"},
      {"ascii", "windows-1252"},
      {"iso-2022-kr", "replacement"},
      {"csiso2022kr", "replacement"},
      {"x-user-defined", "x-user-defined"},
      {"utf-16", "UTF-16LE"},
      {"SHIFT_JIS", "Shift_JIS"},
      {"gb_2312-80", "GBK"},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"utf-8\v", std::nullopt},       // vertical tab is not ASCII whitespace
      {"\xC2\xA0utf-8", std::nullopt},  // nor is no-break space
      {"utf 8", std::nullopt},
      {"utf-8;", std::nullopt},
      {"foo", std::nullopt},
      {"\xE2\x84\xAAoi8-r", std::nullopt},  // KELVIN SIGN must not fold to 'k'
      {"\xC5\xBFhift_jis", std::nullopt},    // nor LATIN SMALL LETTER LONG S to 's'
      {std::string("utf-8\0", 6), std::nullopt},
      {"iso-8859-1-and-a-good-deal-longer-than-any-label", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto e = get_encoding(c.label);
    if (!c.expected) {
      EXPECT_FALSE(e.has_value()) << '"' << c.label << "\" gave " << name(*e);
    } else {
      ASSERT_TRUE(e.has_value()) << '"' << c.label << '"';
      EXPECT_EQ(name(*e), *c.expected) << '"' << c.label << '"';
    }
  }
}

}  // namespace
