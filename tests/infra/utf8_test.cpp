// The one UTF-8 decoder step, encoder and "decode without BOM" every library
// uses. The decoders' conformance (tests/encoding) holds the whole decoder
// against the Encoding Standard; this holds the pieces the other libraries
// call on their own: sequence lengths, the generalized form, the encoder.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "infra/infra.h"

namespace {

using infra::utf8_form;

TEST(infra_utf8, one_sequence_and_its_maximal_subpart) {
  struct sequence_case {
    std::string_view bytes;
    utf8_form form;
    char32_t code_point;  // U+FFFD for an error
    std::size_t length;
    bool well_formed;
  };
  constexpr char32_t R = infra::replacement_character;
  const std::vector<sequence_case> cases = {
      {"A", utf8_form::strict, U'A', 1, true},
      {"\xC2\x80", utf8_form::strict, 0x80, 2, true},
      {"\xDF\xBF", utf8_form::strict, 0x7FF, 2, true},
      {"\xE0\xA0\x80", utf8_form::strict, 0x800, 3, true},
      {"\xEF\xBF\xBD"
       "x",
       utf8_form::strict, 0xFFFD, 3, true},  // U+FFFD itself is well-formed
      {"\xF0\x90\x80\x80", utf8_form::strict, 0x10000, 4, true},
      {"\xF4\x8F\xBF\xBF", utf8_form::strict, 0x10FFFF, 4, true},
      // Lead bytes that start nothing: one byte each.
      {"\x80", utf8_form::strict, R, 1, false},
      {"\xC1\xBF", utf8_form::strict, R, 1, false},
      {"\xF5\x80", utf8_form::strict, R, 1, false},
      // Overlong, surrogate and past U+10FFFF: the first byte after the
      // lead is out of range, so the lead alone is the subpart.
      {"\xE0\x9F\xBF", utf8_form::strict, R, 1, false},
      {"\xED\xA0\x80", utf8_form::strict, R, 1, false},
      {"\xF0\x8F\xBF\xBF", utf8_form::strict, R, 1, false},
      {"\xF4\x90\x80\x80", utf8_form::strict, R, 1, false},
      // Cut short, by a byte that is no continuation or by the end.
      {"\xE2\x82"
       "A",
       utf8_form::strict, R, 2, false},
      {"\xF0\x9F\x98", utf8_form::strict, R, 3, false},
      {"\xC3", utf8_form::strict, R, 1, false},
      // Generalized UTF-8 takes surrogates and nothing else more.
      {"\xED\xA0\x80", utf8_form::generalized, 0xD800, 3, true},
      {"\xED\xBF\xBF", utf8_form::generalized, 0xDFFF, 3, true},
      {"\xED\xA0", utf8_form::generalized, R, 2, false},
      {"\xE0\x9F\xBF", utf8_form::generalized, R, 1, false},
      {"\xF4\x90\x80\x80", utf8_form::generalized, R, 1, false},
  };
  for (const sequence_case& c : cases) {
    const infra::utf8_sequence s = infra::decode_utf8_sequence(c.bytes, c.form);
    EXPECT_EQ(static_cast<unsigned>(s.code_point), static_cast<unsigned>(c.code_point))
        << testing::PrintToString(c.bytes);
    EXPECT_EQ(s.length, c.length) << testing::PrintToString(c.bytes);
    EXPECT_EQ(s.well_formed, c.well_formed) << testing::PrintToString(c.bytes);
  }
}

TEST(infra_utf8, encoder_and_decoder_agree_on_every_code_point) {
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    char bytes[4];
    const std::size_t n = infra::encode_utf8(cp, bytes);
    const std::string_view encoded(bytes, n);
    ASSERT_EQ(n, cp < 0x80      ? 1u
                 : cp < 0x800   ? 2u
                 : cp < 0x10000 ? 3u
                                : 4u)
        << std::hex << static_cast<unsigned>(cp);
    // Surrogates are well-formed only in the generalized form.
    const infra::utf8_sequence strict = infra::decode_utf8_sequence(encoded);
    ASSERT_EQ(strict.well_formed, !infra::is_surrogate(cp))
        << std::hex << static_cast<unsigned>(cp);
    const infra::utf8_sequence generalized =
        infra::decode_utf8_sequence(encoded, utf8_form::generalized);
    ASSERT_TRUE(generalized.well_formed) << std::hex << static_cast<unsigned>(cp);
    ASSERT_EQ(static_cast<unsigned>(generalized.code_point), static_cast<unsigned>(cp));
    ASSERT_EQ(generalized.length, n);
    ASSERT_EQ(infra::is_utf8(encoded), strict.well_formed) << std::hex << static_cast<unsigned>(cp);
  }
  char bytes[4];
  EXPECT_EQ(std::string_view(bytes, infra::encode_utf8(infra::replacement_character, bytes)),
            infra::replacement_character_utf8);
}

TEST(infra_utf8, decode_without_bom_hands_over_runs_and_replacements) {
  struct decode_case {
    std::string_view bytes;
    std::string_view shown;  // each run in [], each U+FFFD as R
  };
  const std::vector<decode_case> cases = {
      {"", ""},
      {"ab\xC3\xA9"
       "cd",
       "[ab\xC3\xA9"
       "cd]"},
      {"\xEF\xBB\xBFx", "[\xEF\xBB\xBFx]"},  // a BOM is content here
      {"a\xE2\x82"
       "b\xFF\xFF",
       "[a]R[b]RR"},
      {"\xE1\x80\xE1\x80\x80", "R[\xE1\x80\x80]"},
      {"\xF0\x9F\x98", "R"},
  };
  for (const decode_case& c : cases) {
    std::string shown;
    infra::utf8_decode_without_bom(
        c.bytes, [&](std::string_view run) { shown += "[" + std::string(run) + "]"; },
        [&] { shown += "R"; });
    EXPECT_EQ(shown, c.shown) << testing::PrintToString(c.bytes);
  }
}

TEST(infra_code_points, classes_at_their_edges) {
  struct class_case {
    char32_t cp;
    bool surrogate, noncharacter, control;
  };
  const std::vector<class_case> cases = {
      {0x00, false, false, true},     {0x1F, false, false, true},
      {0x20, false, false, false},    {0x7E, false, false, false},
      {0x7F, false, false, true},     {0x9F, false, false, true},
      {0xA0, false, false, false},    {0xD7FF, false, false, false},
      {0xD800, true, false, false},   {0xDFFF, true, false, false},
      {0xE000, false, false, false},  {0xFDCF, false, false, false},
      {0xFDD0, false, true, false},   {0xFDEF, false, true, false},
      {0xFDF0, false, false, false},  {0xFFFD, false, false, false},
      {0xFFFE, false, true, false},   {0xFFFF, false, true, false},
      {0x1FFFE, false, true, false},  {0x10FFFD, false, false, false},
      {0x10FFFF, false, true, false},
  };
  for (const class_case& c : cases) {
    EXPECT_EQ(infra::is_surrogate(c.cp), c.surrogate) << std::hex << static_cast<unsigned>(c.cp);
    EXPECT_EQ(infra::is_noncharacter(c.cp), c.noncharacter)
        << std::hex << static_cast<unsigned>(c.cp);
    EXPECT_EQ(infra::is_control(c.cp), c.control) << std::hex << static_cast<unsigned>(c.cp);
  }
  for (const char c : std::string_view("0123456789abcdefABCDEF")) {
    EXPECT_EQ(infra::hex_value(c),
              static_cast<int>(std::string_view("0123456789abcdef").find(infra::to_ascii_lower(c))))
        << c;
  }
}

}  // namespace
