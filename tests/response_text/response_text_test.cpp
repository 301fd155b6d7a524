#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "response_text/response_text.h"
#include "show_bytes.h"

namespace {

using authorsift::charset_label;
using authorsift::decode_response_text;
using authorsift::parse_media_type;
using test_support::show_bytes;

TEST(decode_response_text, charset_choice_and_decoding) {
  struct case_ {
    const char* what;
    std::optional<std::string> content_type;
    std::string body;
    std::string text;
  };
  std::vector<case_> const cases = {
      {"no field", std::nullopt, "caf\xC3\xA9", "caf\xC3\xA9"},
      {"no field, invalid UTF-8", std::nullopt, "\xE9", "\xEF\xBF\xBD"},
      {"charset utf-8", "text/html; charset=utf-8", "\xC3\xA9", "\xC3\xA9"},
      {"no space, upper case", "TEXT/HTML;CHARSET=UTF-8", "\xC3\xA9", "\xC3\xA9"},
      {"quoted ISO-8859-1", "text/html; charset=\"ISO-8859-1\"", "\xE9", "\xC3\xA9"},
      {"latin1 token", "text/html;charset=latin1", "\x80", "\xE2\x82\xAC"},
      {"label trimmed by lookup", "text/html; charset=\" windows-1252 \"", "\xE9", "\xC3\xA9"},
      {"unknown label", "text/html; charset=foo", "\xE9", "\xEF\xBF\xBD"},
      {"not a media type", "html", "\xE9", "\xEF\xBF\xBD"},
      {"not a media type, charset after", "html; charset=windows-1252", "\xE9", "\xEF\xBF\xBD"},
      {"byte above 0x7E", "text/html; charset=windows-1252; x=\xE9", "\xE9", "\xEF\xBF\xBD"},
      {"control byte", "text/html; charset=windows-1252\r", "\xE9", "\xEF\xBF\xBD"},
      {"tab is allowed", "text/html;\tcharset=windows-1252", "\xE9", "\xC3\xA9"},
      {"type is ignored", "image/png; charset=windows-1252", "\xE9", "\xC3\xA9"},
      {"no charset parameter", "text/html; q=1", "\xE9", "\xEF\xBF\xBD"},
      {"first charset wins", "text/html; charset=windows-1252; charset=utf-8", "\xE9", "\xC3\xA9"},
      {"space around = is no media type", "text/html; charset = windows-1252", "\xE9",
       "\xEF\xBF\xBD"},
      {"unterminated quote", "text/html; charset=\"windows-1252", "\xE9", "\xEF\xBF\xBD"},
      {"UTF-8 BOM beats windows-1252", "text/html; charset=windows-1252", "\xEF\xBB\xBF\xC3\xA9",
       "\xC3\xA9"},
      {"UTF-16LE BOM, no field", std::nullopt, std::string("\xFF\xFE\x41\x00", 4), "A"},
      {"UTF-16BE BOM", "text/html; charset=utf-8", std::string("\xFE\xFF\x00\x41", 4), "A"},
      {"EF BB is no BOM", std::nullopt, "\xEF\xBB", "\xEF\xBF\xBD"},
      {"invalid UTF-8 C3 28", std::nullopt, "\xC3\x28", "\xEF\xBF\xBD("},
      {"empty body", "text/html; charset=utf-8", "", ""},
      {"replacement, empty body", "text/html; charset=iso-2022-kr", "", ""},
      {"replacement, any body", "text/html; charset=iso-2022-kr", "<html>ZEVO</html>",
       "\xEF\xBF\xBD"},
      {"utf-16 label", "text/plain; charset=utf-16", std::string("A\0", 2), "A"},
      {"shift_jis", "text/html; charset=Shift_JIS", "\x82\xA0", "\xE3\x81\x82"},
      {"gzip body is decoded as text", "text/html", "\x1F\x8B\x08", "\x1F\xEF\xBF\xBD\x08"},
  };
  for (const auto& c : cases) {
    std::optional<std::string_view> field;
    if (c.content_type) field = *c.content_type;
    EXPECT_EQ(show_bytes(decode_response_text(field, c.body)), show_bytes(c.text)) << c.what;
  }
}

TEST(decode_response_text, valid_utf_8_keeps_its_buffer) {
  std::string body(50000, 'a');
  const char* const data = body.data();
  std::string const text = decode_response_text("text/html; charset=utf-8", std::move(body));
  EXPECT_EQ(text.data(), data);
  EXPECT_EQ(text.size(), 50000u);
}

TEST(media_type, rfc_9110_grammar) {
  struct case_ {
    const char* input;
    bool parses;
    std::optional<std::string> charset;  // as charset_label gives it, when it parses
  };
  std::vector<case_> const cases = {
      {"text/html", true, "utf-8"},
      {"  text/html  ", true, "utf-8"},
      {"text/html;", true, "utf-8"},
      {"text/html ; ", true, "utf-8"},
      {"text/html;;charset=a", true, "a"},
      {"text/html; charset=\"a\\\"b\\\\c\"", true, "a\"b\\c"},  // quoted-pairs unescaped
      {"text/html; charset=\"\"", true, ""},
      {"text/html; CharSet=Big5", true, "Big5"},
      {"text/html;charset=a;x=\"y;z\"", true, "a"},
      {"text/html; x=\"charset=b\"", true, "utf-8"},
      {"text", false, std::nullopt},
      {"text/", false, std::nullopt},
      {"/html", false, std::nullopt},
      {"text /html", false, std::nullopt},
      {"text/html charset=a", false, std::nullopt},
      {"text/html; charset", false, std::nullopt},
      {"text/html; charset=", false, std::nullopt},
      {"text/html; charset=a b", false, std::nullopt},
      {"text/html; charset=\"a\"b", false, std::nullopt},
      {"text/html; charset=a,b", false, std::nullopt},
      {"text/html; =a", false, std::nullopt},
      {"text/html; charset=\"a\\", false, std::nullopt},
      {"", false, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_media_type(c.input);
    EXPECT_EQ(parsed.has_value(), c.parses) << c.input;
    EXPECT_EQ(charset_label(c.input), c.charset.value_or("utf-8")) << c.input;
  }
  const auto parsed = parse_media_type("Text/HTML; Charset=\"UTF-8\"; Q=A");
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->type, "text");
  EXPECT_EQ(parsed->subtype, "html");
  ASSERT_EQ(parsed->parameters.size(), 2u);
  EXPECT_EQ(parsed->parameters[0], (std::pair<std::string, std::string>{"charset", "UTF-8"}));
  EXPECT_EQ(parsed->parameters[1], (std::pair<std::string, std::string>{"q", "A"}));
  EXPECT_EQ(charset_label(std::nullopt), "utf-8");
}

}  // namespace
