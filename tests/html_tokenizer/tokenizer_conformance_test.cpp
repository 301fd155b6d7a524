// Every case of the html5lib tokenizer suite, run once for each of its
// initial states. Tokens are compared with adjacent character tokens
// merged, as the suite's format asks, and parse errors as the multiset of
// (code, line, column) the suite lists, since the suite does not fix the
// order in which an implementation reports errors.
//
// Inputs are handed over as UTF-8. The few doubleEscaped cases with a lone
// surrogate (unicodeCharsProblematic.test) have no UTF-8 form; the reader
// writes such a code point with UTF-8's three-byte pattern on both the input
// and the expected side. The tokenizer passes every byte of a non-ASCII
// character through unexamined, and its input stream checks report that
// pattern as the surrogate it stands for, so this checks exactly what the
// cases ask: that the character reaches the output unchanged, with its
// error.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "json_reader.h"
#include "tokenizer.h"

namespace {

namespace fs = std::filesystem;
using test_json::json_value;

const fs::path suite_dir = fs::path(AUTHORSIFT_TESTDATA_DIR) / "html5lib-tests" / "tokenizer";

// clang-format off
const std::vector<std::string> suite_files = {
    "contentModelFlags.test", "domjs.test",   "entities.test",     "escapeFlag.test",
    "namedEntities.test",     "numericEntities.test", "pendingSpecChanges.test", "test1.test",
    "test2.test",             "test3.test",   "test4.test",        "unicodeChars.test",
    "unicodeCharsProblematic.test", "xmlViolation.test",
};
// clang-format on

// Cases expected to fail, by "file: description [initial state]", with why.
const std::map<std::string, std::string> known_failures = {
    {"xmlViolation.test: Non-XML character [Data state]",
     "expects the XML infoset coercion of 13.2.9, which is not part of tokenization"},
    {"xmlViolation.test: Non-XML space [Data state]",
     "expects the XML infoset coercion of 13.2.9, which is not part of tokenization"},
    {"xmlViolation.test: Double hyphen in comment [Data state]",
     "expects the XML infoset coercion of 13.2.9, which is not part of tokenization"},
};

// Bytes as a readable quoted string for failure messages.
std::string readable(std::string_view s) {
  std::string out = "\"";
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

// The canonical one-line form both sides are brought to.
struct canonical_tokens {
  std::vector<std::string> lines;
  std::string pending_characters;
  bool has_pending = false;

  void characters(std::string_view data) {
    pending_characters += data;
    has_pending = true;
  }
  void other(std::string line) {
    flush();
    lines.push_back(std::move(line));
  }
  void flush() {
    if (has_pending) lines.push_back("Character " + readable(pending_characters));
    pending_characters.clear();
    has_pending = false;
  }
};

std::string doctype_line(std::optional<std::string_view> name,
                         std::optional<std::string_view> public_id,
                         std::optional<std::string_view> system_id, bool correct) {
  auto field = [](std::optional<std::string_view> v) {
    return v ? readable(*v) : std::string("null");
  };
  return "DOCTYPE " + field(name) + " " + field(public_id) + " " + field(system_id) +
         (correct ? " correct" : " quirks");
}

std::string start_tag_line(std::string_view name,
                           const std::vector<std::pair<std::string, std::string>>& attributes,
                           bool self_closing) {
  std::string line = "StartTag " + readable(name) + " {";
  for (std::size_t i = 0; i != attributes.size(); ++i)
    line += (i ? ", " : "") + readable(attributes[i].first) + ": " + readable(attributes[i].second);
  return line + "}" + (self_closing ? " self-closing" : "");
}

std::optional<html::tokenizer_state> state_named(std::string_view name) {
  if (name == "Data state") return html::tokenizer_state::data;
  if (name == "PLAINTEXT state") return html::tokenizer_state::plaintext;
  if (name == "RCDATA state") return html::tokenizer_state::rcdata;
  if (name == "RAWTEXT state") return html::tokenizer_state::rawtext;
  if (name == "Script data state") return html::tokenizer_state::script_data;
  if (name == "CDATA section state") return html::tokenizer_state::cdata_section;
  return std::nullopt;
}

std::string error_line(std::string_view code, std::size_t line, std::size_t column) {
  return std::string(code) + " " + std::to_string(line) + ":" + std::to_string(column);
}

struct tokenizer_run {
  std::vector<std::string> tokens;
  std::vector<std::string> errors;  // sorted
  std::size_t error_count = 0;      // as the tokenizer counted them
};

tokenizer_run tokenize(std::string_view input, html::tokenizer_state state,
                       const std::optional<std::string>& last_start_tag) {
  tokenizer_run run;
  const std::function<void(const html::parse_error_info&)> sink =
      [&run](const html::parse_error_info& e) {
        run.errors.push_back(error_line(html::describe(e.kind), e.line, e.column));
      };
  html::tokenizer t(input);
  t.set_error_sink(&sink);
  t.set_state(state);
  if (last_start_tag) t.set_last_start_tag(*last_start_tag);
  canonical_tokens out;
  // A bound on the number of tokens turns a tokenizer that stops advancing
  // into a failure instead of a hang.
  const std::size_t limit = input.size() * 2 + 8;
  for (std::size_t n = 0;; ++n) {
    if (n == limit) {
      out.other("<no end-of-file token after " + std::to_string(limit) + " tokens>");
      break;
    }
    const html::token& tok = t.next();
    if (tok.kind == html::token_kind::end_of_file) break;
    switch (tok.kind) {
      case html::token_kind::characters:
        if (tok.data.empty()) out.other("<empty characters token>");
        out.characters(tok.data);
        break;
      case html::token_kind::comment: out.other("Comment " + readable(tok.data)); break;
      case html::token_kind::end_tag: out.other("EndTag " + readable(tok.name)); break;
      case html::token_kind::start_tag: {
        std::vector<std::pair<std::string, std::string>> attributes;
        for (const auto& a : tok.attributes) attributes.emplace_back(a.name, a.value);
        out.other(start_tag_line(tok.name, attributes, tok.self_closing));
        break;
      }
      case html::token_kind::doctype:
        out.other(doctype_line(tok.has_name ? std::optional(tok.name) : std::nullopt,
                               tok.has_public_id ? std::optional(tok.public_id) : std::nullopt,
                               tok.has_system_id ? std::optional(tok.system_id) : std::nullopt,
                               !tok.force_quirks));
        break;
      case html::token_kind::end_of_file: break;
    }
  }
  out.flush();
  run.tokens = std::move(out.lines);
  std::sort(run.errors.begin(), run.errors.end());
  run.error_count = t.error_count();
  return run;
}

std::vector<std::string> expected_errors(const json_value* errors) {
  std::vector<std::string> out;
  if (errors != nullptr)
    for (const json_value& e : errors->array)
      out.push_back(error_line(e.find("code")->string,
                               static_cast<std::size_t>(e.find("line")->number),
                               static_cast<std::size_t>(e.find("col")->number)));
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> expected_tokens(const json_value& output, bool double_escaped) {
  auto text = [double_escaped](const json_value& v) {
    return double_escaped ? test_json::unescape_u_sequences(v.string) : v.string;
  };
  auto optional_text = [&](const json_value& v) -> std::optional<std::string> {
    if (v.type == json_value::kind::null) return std::nullopt;
    return text(v);
  };
  canonical_tokens out;
  for (const json_value& tok : output.array) {
    const std::string& kind = tok.array.at(0).string;
    if (kind == "Character") {
      out.characters(text(tok.array.at(1)));
    } else if (kind == "Comment") {
      out.other("Comment " + readable(text(tok.array.at(1))));
    } else if (kind == "EndTag") {
      out.other("EndTag " + readable(text(tok.array.at(1))));
    } else if (kind == "StartTag") {
      std::vector<std::pair<std::string, std::string>> attributes;
      for (const auto& [name, value] : tok.array.at(2).object)
        attributes.emplace_back(double_escaped ? test_json::unescape_u_sequences(name) : name,
                                text(value));
      const bool self_closing = tok.array.size() > 3 && tok.array[3].boolean;
      out.other(start_tag_line(text(tok.array.at(1)), attributes, self_closing));
    } else if (kind == "DOCTYPE") {
      const auto name = optional_text(tok.array.at(1));
      const auto public_id = optional_text(tok.array.at(2));
      const auto system_id = optional_text(tok.array.at(3));
      out.other(doctype_line(name ? std::optional<std::string_view>(*name) : std::nullopt,
                             public_id ? std::optional<std::string_view>(*public_id) : std::nullopt,
                             system_id ? std::optional<std::string_view>(*system_id) : std::nullopt,
                             tok.array.at(4).boolean));
    } else {
      out.other("<unknown expected token " + kind + ">");
    }
  }
  out.flush();
  return out.lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += "    " + l + "\n";
  return s.empty() ? "    (none)\n" : s;
}

class tokenizer_suite : public testing::TestWithParam<std::string> {};

TEST_P(tokenizer_suite, every_case_in_every_initial_state) {
  const fs::path file = suite_dir / GetParam();
  ASSERT_TRUE(fs::exists(file)) << "tokenizer test data missing: " << file
                                << " (tests/data/README.md says what belongs there)";
  std::ifstream in(file, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  auto document = test_json::parse_json(buffer.str());
  ASSERT_TRUE(document.has_value()) << file << ": " << document.error();
  const json_value* tests = document->find("tests");
  if (tests == nullptr) tests = document->find("xmlViolationTests");
  ASSERT_NE(tests, nullptr) << file << ": no tests array";
  ASSERT_FALSE(tests->array.empty()) << file << ": empty tests array";

  std::size_t runs = 0, passed = 0, reported = 0;
  for (const json_value& test : tests->array) {
    const bool double_escaped = test.find("doubleEscaped") && test.find("doubleEscaped")->boolean;
    const std::string& description = test.find("description")->string;
    const std::string input = double_escaped
                                  ? test_json::unescape_u_sequences(test.find("input")->string)
                                  : test.find("input")->string;
    std::optional<std::string> last_start_tag;
    if (const json_value* tag = test.find("lastStartTag")) last_start_tag = tag->string;
    std::vector<std::string> states;
    if (const json_value* initial = test.find("initialStates"))
      for (const json_value& s : initial->array) states.push_back(s.string);
    else
      states.push_back("Data state");
    const std::vector<std::string> expected = expected_tokens(*test.find("output"), double_escaped);
    const std::vector<std::string> errors = expected_errors(test.find("errors"));

    for (const std::string& state_name : states) {
      ++runs;
      const auto state = state_named(state_name);
      ASSERT_TRUE(state.has_value()) << "unknown initial state " << state_name;
      const tokenizer_run actual = tokenize(input, *state, last_start_tag);
      const std::string key = GetParam() + ": " + description + " [" + state_name + "]";
      const bool ok = actual.tokens == expected && actual.errors == errors;
      // Every error counted is reported, and only those.
      EXPECT_EQ(actual.error_count, actual.errors.size()) << key;
      const bool known = known_failures.contains(key);
      if (ok) ++passed;
      if (ok && known) ADD_FAILURE() << "known failure now passes, take it off the list: " << key;
      if (!ok && !known && reported++ < 40)
        ADD_FAILURE() << key << "\n  input: " << readable(input) << "\n  expected:\n"
                      << joined(expected) << "  actual:\n"
                      << joined(actual.tokens) << "  expected errors:\n"
                      << joined(errors) << "  actual errors:\n"
                      << joined(actual.errors);
    }
  }
  std::printf("%s: %zu of %zu runs pass\n", GetParam().c_str(), passed, runs);
  RecordProperty("runs", static_cast<int>(runs));
  RecordProperty("passed", static_cast<int>(passed));
}

INSTANTIATE_TEST_SUITE_P(html5lib, tokenizer_suite, testing::ValuesIn(suite_files),
                         [](const testing::TestParamInfo<std::string>& param_info) {
                           std::string name =
                               param_info.param.substr(0, param_info.param.find('.'));
                           return name;
                         });

// Every file of the suite is in the list above, so none is skipped unseen.
TEST(tokenizer_suite_files, all_listed) {
  ASSERT_TRUE(fs::is_directory(suite_dir)) << "tokenizer test data missing: " << suite_dir
                                           << " (tests/data/README.md says what belongs there)";
  std::set<std::string> found;
  for (const auto& entry : fs::directory_iterator(suite_dir))
    if (entry.path().extension() == ".test") found.insert(entry.path().filename().string());
  const std::set<std::string> listed(suite_files.begin(), suite_files.end());
  EXPECT_EQ(found, listed);
}

}  // namespace
