// Parse errors as a parse reports them: tree construction's codes and
// where each is reported, and, over every input of the html5lib
// tree-construction suite, that reporting changes nothing but the reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "html/html.h"

namespace {

namespace fs = std::filesystem;
using strings = std::vector<std::string>;

struct reporting_parse {
  strings errors;  // "code line:column", in the order reported
  std::size_t counted = 0;
  std::string tree;
};

reporting_parse parse_reporting(std::string_view text) {
  reporting_parse out;
  html::parse_options options;
  options.on_error = [&out](const html::parse_error_info& e) {
    out.errors.push_back(std::string(html::describe(e.kind)) + " " + std::to_string(e.line) + ":" +
                         std::to_string(e.column));
  };
  auto doc = html::parse_document(text, options);
  if (!doc) {
    out.tree = "parse failed";
    return out;
  }
  out.counted = doc->parse_error_count();
  out.tree = html::debug_dump(*doc);
  return out;
}

TEST(parse_errors, tree_construction_names_the_rule_and_the_token) {
  const struct {
    std::string input;
    strings errors;
  } cases[] = {
      {"<p>x", {"missing-doctype 1:1"}},
      {"  \n  x", {"missing-doctype 2:3"}},  // at the first character that is not white space
      {"<!DOCTYPE html5>", {"non-conforming-doctype 1:1"}},
      {"<!DOCTYPE html><html><!DOCTYPE html>", {"unexpected-doctype 1:22"}},
      {"<!DOCTYPE html><div><span></div>", {"misnested-tag 1:27"}},
      {"<!DOCTYPE html></p></x>", {"unexpected-end-tag 1:16", "unexpected-end-tag 1:20"}},
      {"<!DOCTYPE html><b><i></b></i>", {"misnested-tag 1:22", "misnested-tag 1:26"}},
      {"<!DOCTYPE html><table>a <tr>",
       {"unexpected-character-in-table 1:23", "unclosed-element 1:29"}},
      {"<!DOCTYPE html><table><td>x</table>", {"unexpected-start-tag 1:23"}},
      {"<!DOCTYPE html><div/><svg/><br/>",
       {"non-void-html-element-start-tag-with-trailing-solidus 1:16", "unclosed-element 1:33"}},
      {"<!DOCTYPE html><frameset> a\xF0\x9F\x98\x80</frameset>",
       {"unexpected-character 1:27", "unexpected-character 1:28"}},
      {"<!DOCTYPE html><script>x", {"unclosed-element 1:25"}},
      // The tokenizer's and tree construction's errors for one U+0000.
      {std::string("<!DOCTYPE html><body>\0</body>x", 30),
       {"unexpected-null-character 1:22", "unexpected-null-character 1:22",
        "unexpected-character 1:30"}},
      // CR LF is one line break, in tree construction's positions too.
      {"<!DOCTYPE html>\r\n<div>\r\n</span>", {"unexpected-end-tag 3:1", "unclosed-element 3:8"}},
  };
  for (const auto& c : cases) {
    const reporting_parse r = parse_reporting(c.input);
    EXPECT_EQ(r.errors, c.errors) << c.input;
    EXPECT_EQ(r.counted, r.errors.size()) << c.input;
  }
}

TEST(parse_errors, every_code_has_its_hyphenated_name) {
  EXPECT_EQ(html::describe(html::parse_error_code::eof_in_tag), "eof-in-tag");
  EXPECT_EQ(html::describe(html::parse_error_code::abrupt_closing_of_empty_comment),
            "abrupt-closing-of-empty-comment");
  EXPECT_EQ(html::describe(html::parse_error_code::unexpected_character_in_table),
            "unexpected-character-in-table");
  strings names;
  for (int c = 0; c <= static_cast<int>(html::parse_error_code::unexpected_character_in_table);
       ++c) {
    const std::string name(html::describe(static_cast<html::parse_error_code>(c)));
    EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyz-"), std::string::npos) << name;
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

// Every #data of the suite, parsed with and without a sink: the same tree,
// every error counted is reported, and every position lies in the input.
TEST(parse_errors, reporting_changes_nothing_else_over_the_tree_construction_suite) {
  const fs::path dir = fs::path(AUTHORSIFT_TESTDATA_DIR) / "html5lib-tests" / "tree-construction";
  ASSERT_TRUE(fs::is_directory(dir)) << "html5lib tree-construction data missing: " << dir;
  std::size_t inputs = 0, reported = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".dat") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    for (std::size_t at = text.find("#data\n"); at != std::string::npos;
         at = text.find("\n#data\n", at + 1)) {
      const std::size_t begin = text.find('\n', at + 1) + 1;
      const std::size_t end = text.find("\n#errors\n", begin - 1);
      if (end == std::string::npos) break;
      const std::string input = text.substr(begin, end >= begin ? end - begin : 0);
      ++inputs;
      const reporting_parse r = parse_reporting(input);
      auto plain = html::parse_document(input);
      ASSERT_TRUE(plain.has_value());
      EXPECT_EQ(r.tree, html::debug_dump(*plain)) << input;
      EXPECT_EQ(r.counted, r.errors.size()) << input;
      EXPECT_LE(plain->parse_error_count(), r.counted) << input;
      // Lines as the parser counts them: CR LF and lone CR are one break.
      std::size_t lines = 1;
      for (std::size_t i = 0; i != input.size(); ++i)
        lines += input[i] == '\n' ||
                 (input[i] == '\r' && (i + 1 == input.size() || input[i + 1] != '\n'));
      for (const std::string& e : r.errors) {
        const std::size_t line = std::stoul(e.substr(e.find(' ') + 1));
        EXPECT_GE(line, 1u) << input << ": " << e;
        EXPECT_LE(line, lines) << input << ": " << e;
      }
      reported += r.errors.size();
    }
  }
  EXPECT_GT(inputs, 1500u);
  EXPECT_GT(reported, inputs);
}

}  // namespace
