// Behaviour the conformance suite cannot see: how tokens are handed out
// (views into the input, maximal character runs, the queue behind pending
// text), newline normalisation, duplicate attributes at scale, the switches
// tree construction makes between tokens, and where errors are reported
// beyond the suite's short inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "error_reporting.h"
#include "named_references.h"
#include "tokenizer.h"

namespace {

using html::token_kind;

bool points_into(std::string_view part, std::string_view whole) {
  return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

// Tokens as short strings: "T:text", "S:name a=v", "E:name", "C:data", "D:name".
std::vector<std::string> tokens_of(std::string_view input) {
  html::tokenizer t(input);
  std::vector<std::string> out;
  for (;;) {
    const html::token& tok = t.next();
    switch (tok.kind) {
      case token_kind::characters: out.push_back("T:" + std::string(tok.data)); break;
      case token_kind::start_tag: {
        std::string s = "S:" + std::string(tok.name);
        for (const auto& a : tok.attributes)
          s += " " + std::string(a.name) + "=" + std::string(a.value);
        out.push_back(s);
        break;
      }
      case token_kind::end_tag: out.push_back("E:" + std::string(tok.name)); break;
      case token_kind::comment: out.push_back("C:" + std::string(tok.data)); break;
      case token_kind::doctype: out.push_back("D:" + std::string(tok.name)); break;
      case token_kind::end_of_file: return out;
    }
  }
}

using strings = std::vector<std::string>;

TEST(tokenizer, plain_text_names_and_values_are_views_into_the_input) {
  const std::string input = "hello <a href=\"/x\" class=y>world</a>";
  html::tokenizer t(input);
  const html::token& text = t.next();
  ASSERT_EQ(text.kind, token_kind::characters);
  EXPECT_EQ(text.data, "hello ");
  EXPECT_TRUE(points_into(text.data, input));
  const html::token& a = t.next();
  ASSERT_EQ(a.kind, token_kind::start_tag);
  EXPECT_EQ(a.name, "a");
  EXPECT_TRUE(points_into(a.name, input));
  ASSERT_EQ(a.attributes.size(), 2u);
  EXPECT_EQ(a.attributes[0].value, "/x");
  EXPECT_TRUE(points_into(a.attributes[0].name, input));
  EXPECT_TRUE(points_into(a.attributes[0].value, input));
  EXPECT_TRUE(points_into(a.attributes[1].value, input));
  EXPECT_EQ(t.next().data, "world");
  EXPECT_EQ(t.next().kind, token_kind::end_tag);
  EXPECT_EQ(t.next().kind, token_kind::end_of_file);
  EXPECT_EQ(t.next().kind, token_kind::end_of_file);
  EXPECT_EQ(t.error_count(), 0u);
}

TEST(tokenizer, comments_are_views_into_the_input_unless_they_hold_nul) {
  for (const std::string input :
       {"<!-- a - b -- c --! d --- e <!- f <!-- g -->", "<!---x-->", "<!----!-x-->"}) {
    html::tokenizer t(input);
    const html::token& c = t.next();
    ASSERT_EQ(c.kind, token_kind::comment) << input;
    EXPECT_TRUE(points_into(c.data, input)) << input;
    EXPECT_EQ(input.substr(4, input.size() - 7), c.data) << input;
  }
}

TEST(tokenizer, character_runs_are_maximal) {
  const struct {
    std::string input;
    strings tokens;
  } cases[] = {
      {"a &amp; b &lt c &#x41;&#66;", {"T:a & b < c AB"}},
      {"x < y <= z", {"T:x < y <= z"}},
      {"a</>b", {"T:ab"}},                         // "</>" is dropped without a token
      {"&notin; &notit; &am", {"T:\xE2\x88\x89 \xC2\xACit; &am"}},
      {std::string("a\0b", 3), {std::string("T:a\0b", 5)}},  // U+0000 stays in the data state
      {"a<b>c</b>d<!--e-->", {"T:a", "S:b", "T:c", "E:b", "T:d", "C:e"}},
  };
  for (const auto& c : cases) EXPECT_EQ(tokens_of(c.input), c.tokens) << c.input;
}

TEST(tokenizer, newlines_are_normalised_everywhere) {
  const struct {
    const char* input;
    strings tokens;
  } cases[] = {
      {"a\r\nb\rc\r\r\nd\r", {"T:a\nb\nc\n\nd\n"}},
      {"<p title='x\r\ny\rz'>", {"S:p title=x\ny\nz"}},
      {"<!--a\r\n-->", {"C:a\n"}},
      {"\r\n<a\r\nb>", {"T:\n", "S:a b="}},
  };
  for (const auto& c : cases) EXPECT_EQ(tokens_of(c.input), c.tokens) << c.input;
}

TEST(tokenizer, newlines_are_normalised_wherever_they_fall_in_long_input) {
  // CRs before, at and across every 16- and 32-byte boundary (counted from
  // the first CR, where the rewriting starts), lone and followed by LF, next
  // to each other and last.
  auto normalised = [](const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (s[i] != '\r') {
        out += s[i];
      } else {
        out += '\n';
        if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
      }
    }
    return out;
  };
  for (const char* newline : {"\r\n", "\r", "\r\r\n", "\n\r", "\r\r"}) {
    for (std::size_t at = 0; at != 80; ++at) {
      const std::string input = std::string(at, 'x') + newline + std::string(15, 'y') + newline +
                                std::string(at % 37, 'z') + newline + std::string(at % 3, 'w');
      EXPECT_EQ(tokens_of(input), strings{"T:" + normalised(input)}) << "newline at " << at;
    }
  }
}

TEST(tokenizer, duplicate_attributes_keep_the_first_and_count_an_error) {
  {
    html::tokenizer t("<a x=1 X=2 y=3 x=4 z=5>");
    const html::token& a = t.next();
    ASSERT_EQ(a.attributes.size(), 3u);
    EXPECT_EQ(a.attributes[0].value, "1");
    EXPECT_EQ(a.attributes[1].name, "y");
    EXPECT_EQ(a.attributes[2].name, "z");
    EXPECT_EQ(t.error_count(), 2u);
  }
  // Past the linear scan: a table, kept across tags and cleared between them.
  std::string input = "<a";
  for (int i = 0; i != 1000; ++i) input += " a" + std::to_string(i) + "=" + std::to_string(i);
  input += " a500=dup a0=dup a999=dup b=last><b a0=1 a0=2>";
  html::tokenizer t(input);
  const html::token& a = t.next();
  ASSERT_EQ(a.attributes.size(), 1001u);
  for (int i = 0; i != 1000; ++i) {
    ASSERT_EQ(a.attributes[i].name, "a" + std::to_string(i));
    ASSERT_EQ(a.attributes[i].value, std::to_string(i));
  }
  EXPECT_EQ(a.attributes[1000].name, "b");
  EXPECT_EQ(t.error_count(), 3u);
  const html::token& b = t.next();
  ASSERT_EQ(b.attributes.size(), 1u);
  EXPECT_EQ(b.attributes[0].value, "1");
  EXPECT_EQ(t.error_count(), 4u);
}

// A tag's copied text (a lower-cased name, a decoded reference, U+FFFD) is
// kept in one buffer: every copy must survive the buffer growing under the
// later ones, a dropped duplicate's copy must not show, and the next tag
// starts afresh.
TEST(tokenizer, copied_names_and_values_survive_the_tag_growing) {
  std::string input = "<DIV";
  std::vector<std::pair<std::string, std::string>> expected;
  for (int i = 0; i != 300; ++i) {
    const std::string n = std::to_string(i);
    const std::string tail(static_cast<std::size_t>(i % 37) * 5, 'v');
    input += " A" + n + "='" + n + "&amp;" + tail + "'";
    expected.emplace_back("a" + n, n + "&" + tail);
    if (i == 150) input += " a7='dropped&lt;" + std::string(500, 'd') + "'";
  }
  input += " Z=\"";
  input += '\0';
  input += "\"><P b=&gt;x>";
  expected.emplace_back("z", "\xEF\xBF\xBD");
  html::tokenizer t(input);
  const html::token& div = t.next();
  EXPECT_EQ(div.name, "div");
  ASSERT_EQ(div.attributes.size(), expected.size());
  for (std::size_t i = 0; i != expected.size(); ++i) {
    ASSERT_EQ(div.attributes[i].name, expected[i].first) << i;
    ASSERT_EQ(div.attributes[i].value, expected[i].second) << i;
  }
  const html::token& p = t.next();
  EXPECT_EQ(p.name, "p");
  ASSERT_EQ(p.attributes.size(), 1u);
  EXPECT_EQ(p.attributes[0].value, ">x");
}

TEST(tokenizer, attribute_names_of_every_length_end_where_they_should) {
  // Names are searched a chunk of sixteen bytes at a time for what is not a
  // lower-case letter or "-", and byte by byte in the last bytes of the
  // input: names shorter and longer than a chunk or two, holding the bytes
  // the chunk search stops at but the name keeps (digits, ":", "_",
  // non-ASCII, upper case), followed by each way out of a name, near and
  // at the end of the input.
  const std::string alphabet = "ab-c1:d_e\xC3\xA9Zfgh";
  for (std::size_t n = 1; n != 40; ++n) {
    std::string name, lower;
    for (std::size_t i = 0; i != n; ++i) {
      const char c = alphabet[i % alphabet.size()];
      name += c;
      lower += c == 'Z' ? 'z' : c;
    }
    const struct {
      std::string after;
      strings tokens;
      std::size_t errors;
    } cases[] = {
        {"=v>", {"S:p " + lower + "=v"}, 0},
        {" x>", {"S:p " + lower + "= x="}, 0},
        {"/>", {"S:p " + lower + "="}, 0},
        {">", {"S:p " + lower + "="}, 0},
        {">" + std::string(40, 't'), {"S:p " + lower + "=", "T:" + std::string(40, 't')}, 0},
        {"", {}, 1},  // the end of the input in a tag: no token, and an error
    };
    for (const auto& c : cases) {
      const std::string input = "<p " + name + c.after;
      EXPECT_EQ(tokens_of(input), c.tokens) << input;
      html::tokenizer t(input);
      while (t.next().kind != token_kind::end_of_file) {
      }
      EXPECT_EQ(t.error_count(), c.errors) << input;
    }
  }
}

TEST(tokenizer, end_tags_carry_no_attributes) {
  html::tokenizer t("</a b=c />");
  const html::token& e = t.next();
  EXPECT_EQ(e.kind, token_kind::end_tag);
  EXPECT_TRUE(e.attributes.empty());
  EXPECT_FALSE(e.self_closing);
  EXPECT_EQ(t.error_count(), 2u);  // attributes, and the trailing solidus
}

TEST(tokenizer, state_switched_after_a_start_tag_applies_to_what_follows) {
  html::tokenizer t("x<title>a<b>&amp;</title >y<script>if (a<b) s='</scr'+'ipt>'</script>");
  std::vector<std::string> seen;
  for (;;) {
    const html::token& tok = t.next();
    if (tok.kind == token_kind::end_of_file) break;
    if (tok.kind == token_kind::start_tag) {
      seen.push_back("S:" + std::string(tok.name));
      t.set_state(tok.name == "title" ? html::tokenizer_state::rcdata
                                      : html::tokenizer_state::script_data);
    } else if (tok.kind == token_kind::end_tag) {
      seen.push_back("E:" + std::string(tok.name));
    } else {
      seen.push_back("T:" + std::string(tok.data));
    }
  }
  EXPECT_EQ(seen, (strings{"T:x", "S:title", "T:a<b>&", "E:title", "T:y", "S:script",
                           "T:if (a<b) s='</scr'+'ipt>'", "E:script"}));
}

TEST(tokenizer, cdata_is_decided_after_the_text_before_it_is_handed_out) {
  for (const bool allowed_after_text : {true, false}) {
    html::tokenizer t("<svg>x<![CDATA[y]]>z");
    EXPECT_EQ(t.next().kind, token_kind::start_tag);
    t.set_cdata_allowed(!allowed_after_text);  // what holds while "x" is pending
    const html::token& x = t.next();
    EXPECT_EQ(x.data, std::string_view("x"));
    t.set_cdata_allowed(allowed_after_text);  // tree construction has seen "x"
    const html::token& y = t.next();
    if (allowed_after_text) {
      EXPECT_EQ(y.kind, token_kind::characters);
      EXPECT_EQ(y.data, std::string_view("yz"));  // the section's text runs on into what follows
    } else {
      EXPECT_EQ(y.kind, token_kind::comment);
      EXPECT_EQ(y.data, std::string_view("[CDATA[y]]"));
      EXPECT_EQ(t.next().data, std::string_view("z"));
    }
    EXPECT_EQ(t.next().kind, token_kind::end_of_file);
  }
}

TEST(tokenizer, end_of_file_follows_every_token_cut_short) {
  for (const char* input :
       {"<!--x", "<!DOCTYPE html", "<a b='c", "text<", "</", "<![CDATA[x", "&#x41"}) {
    html::tokenizer t(input);
    int tokens = 0;
    while (t.next().kind != token_kind::end_of_file) ASSERT_LT(++tokens, 4) << input;
    EXPECT_EQ(t.next().kind, token_kind::end_of_file) << input;
    EXPECT_EQ(t.next().kind, token_kind::end_of_file) << input;
  }
}

// Every error as "code line:column", in the order reported, over a whole
// run to the end-of-file token.
struct reported_errors {
  strings errors;
  std::size_t counted = 0;
};

reported_errors errors_of(std::string_view input, bool with_sink = true) {
  reported_errors out;
  const std::function<void(const html::parse_error_info&)> sink =
      [&out](const html::parse_error_info& e) {
        out.errors.push_back(std::string(html::describe(e.kind)) + " " + std::to_string(e.line) +
                             ":" + std::to_string(e.column));
      };
  html::tokenizer t(input);
  if (with_sink) t.set_error_sink(&sink);
  while (t.next().kind != token_kind::end_of_file) {
  }
  out.counted = t.error_count();
  return out;
}

TEST(tokenizer_errors, lines_follow_normalised_newlines_and_columns_count_utf16_units) {
  const struct {
    std::string input;
    strings errors;
  } cases[] = {
      // CR LF, lone CR and LF are one line break each.
      {"a\r\nb\rc\nd\r\n\r\n<a", {"eof-in-tag 6:3"}},
      {"\r\r\n\r<!-x", {"incorrectly-opened-comment 4:3"}},
      // A character beyond U+FFFF is two columns, one in the BMP one.
      {"\xF0\x9F\x98\x80\xC3\xA9<?", {"unexpected-question-mark-instead-of-tag-name 1:5"}},
      // Errors far apart on one long line, and on the lines after it.
      {std::string(100000, 'x') + "&#0;\n" + std::string(50000, 'y') + "\n</>",
       {"null-character-reference 1:100005", "missing-end-tag-name 3:3"}},
  };
  for (const auto& c : cases) {
    const reported_errors r = errors_of(c.input);
    EXPECT_EQ(r.errors, c.errors) << c.input.substr(0, 40);
    EXPECT_EQ(r.counted, r.errors.size());
  }
}

TEST(tokenizer_errors, input_stream_errors_come_in_order_and_only_with_a_sink) {
  // U+0001, U+FDD0 and U+1FFFF in the input stream, among the tokenizer's
  // own errors: reported in text order, all of them by the end of file.
  const std::string input("\x01<a \xEF\xB7\x90=1 \x00>\n\xF0\x9F\xBF\xBF</b c>", 23);
  const reported_errors r = errors_of(input);
  EXPECT_EQ(r.errors, (strings{"control-character-in-input-stream 1:1",
                               "noncharacter-in-input-stream 1:5", "unexpected-null-character 1:9",
                               "noncharacter-in-input-stream 2:1", "end-tag-with-attributes 2:8"}));
  EXPECT_EQ(r.counted, 5u);
  // Without a sink the input stream is not checked; the rest is counted.
  EXPECT_EQ(errors_of(input, false).counted, 2u);
  // Wherever the character falls among the text skipped in bulk.
  for (std::size_t n = 0; n != 40; ++n) {
    const std::string text =
        std::string(n, 'a') + "\x7F" + std::string(n, 'b') + "\xC2\x80\t\xC2\xA0";
    EXPECT_EQ(errors_of(text).errors,
              (strings{"control-character-in-input-stream 1:" + std::to_string(n + 1),
                       "control-character-in-input-stream 1:" + std::to_string(2 * n + 2)}))
        << n;
  }
}

TEST(tokenizer_errors, positions_move_back_as_well_as_forward) {
  const std::string text =
      "ab\ncd\xE2\x82\xAC"
      "e\n\nfg";
  html::tokenization::position_tracker where(text.data());
  auto at = [&](std::size_t offset) {
    const auto p = where.locate(text.data() + offset);
    return std::to_string(p.line) + ":" + std::to_string(p.column);
  };
  EXPECT_EQ(at(8), "2:4");  // "e", after the three-byte euro sign
  EXPECT_EQ(at(4), "2:2");   // back on the same line
  EXPECT_EQ(at(1), "1:2");   // back a line
  EXPECT_EQ(at(12), "4:2");  // forward past an empty line
  EXPECT_EQ(at(0), "1:1");
  EXPECT_EQ(at(text.size()), "4:3");  // the end of the text
}

TEST(named_references, table_is_strictly_sorted_for_the_prefix_search) {
  namespace nr = html::named_references;
  ASSERT_EQ(nr::table_size, 2231u);
  EXPECT_TRUE(
      std::is_sorted(nr::table, nr::table + nr::table_size,
                     [](const nr::entry& a, const nr::entry& b) { return a.name < b.name; }));
  EXPECT_EQ(
      std::adjacent_find(nr::table, nr::table + nr::table_size,
                         [](const nr::entry& a, const nr::entry& b) { return a.name == b.name; }),
      nr::table + nr::table_size);
}

}  // namespace
