// Each decoder's error paths as the standard defines them: which bytes an
// error swallows and which it gives back to the stream, and what end of
// input does mid-sequence.

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "encoding/encoding.h"
#include "test_support.h"

namespace {

namespace enc = ::encoding;
using enc::encoding;
using encoding_test::hex_bytes;
using encoding_test::show_bytes;
using encoding_test::utf8;

struct decode_case {
  encoding e;
  const char* input;      // hex bytes
  std::u32string output;  // code points
};

void run_cases(std::vector<decode_case> const& cases) {
  for (const auto& c : cases) {
    std::string const got = enc::decode_without_bom(hex_bytes(c.input), c.e);
    EXPECT_EQ(show_bytes(got), show_bytes(utf8(c.output)))
        << enc::name(c.e) << " [" << c.input << "]";
  }
}

constexpr char32_t R = U'\uFFFD';

TEST(decoders, utf_8_replaces_each_maximal_subpart) {
  run_cases({
      {encoding::utf_8, "", U""},
      {encoding::utf_8, "C3 A9 E2 82 AC F0 9F 98 80", U"\u00E9\u20AC\U0001F600"},
      {encoding::utf_8, "C3 28", {R, U'('}},
      {encoding::utf_8, "80", {R}},
      {encoding::utf_8, "BF 80 41", {R, R, U'A'}},
      {encoding::utf_8, "C0 AF", {R, R}},                // overlong '/', C0 and C1 never lead
      {encoding::utf_8, "C1 BF", {R, R}},
      {encoding::utf_8, "E0 80 AF", {R, R, R}},          // overlong: E0 needs A0..BF next
      {encoding::utf_8, "E0 9F BF", {R, R, R}},
      {encoding::utf_8, "E0 A0 80", U"\u0800"},
      {encoding::utf_8, "F0 8F BF BF", {R, R, R, R}},    // overlong: F0 needs 90..BF next
      {encoding::utf_8, "ED A0 80", {R, R, R}},          // surrogates
      {encoding::utf_8, "ED BF BF", {R, R, R}},
      {encoding::utf_8, "ED 9F BF", U"\uD7FF"},
      {encoding::utf_8, "EE 80 80", U"\uE000"},
      {encoding::utf_8, "F4 8F BF BF", U"\U0010FFFF"},
      {encoding::utf_8, "F4 90 80 80", {R, R, R, R}},    // beyond U+10FFFF
      {encoding::utf_8, "F5 80 80 80", {R, R, R, R}},
      {encoding::utf_8, "FE FF", {R, R}},
      {encoding::utf_8, "E2 82", {R}},                   // truncated at the end: one error
      {encoding::utf_8, "F0 9F 98", {R}},
      {encoding::utf_8, "F0 9F 98 41", {R, U'A'}},       // truncated before ASCII
      {encoding::utf_8, "E2 41 82 AC", {R, U'A', R, R}},
      {encoding::utf_8, "E1 80 E1 80 80", {R, U'\u1000'}},  // the breaking byte starts anew
      {encoding::utf_8, "F0 9F F0 9F 98 80 C3", {R, U'\U0001F600', R}},
      {encoding::utf_8, "EF BB BF 41", U"\uFEFFA"},      // no BOM handling here
      {encoding::utf_8, "00 7F", {0, 0x7F}},
  });
}

// The standard's UTF-8 decoder, byte at a time, to hold the fast path against.
std::u32string reference_utf_8(std::string_view in) {
  std::u32string out;
  char32_t cp = 0;
  int needed = 0, seen = 0;
  unsigned lower = 0x80, upper = 0xBF;
  for (std::size_t i = 0; i <= in.size(); ++i) {
    if (i == in.size()) {
      if (needed != 0) out += R;
      break;
    }
    unsigned const b = static_cast<unsigned char>(in[i]);
    if (needed == 0) {
      if (b < 0x80) {
        out += static_cast<char32_t>(b);
      } else if (b >= 0xC2 && b <= 0xDF) {
        needed = 1, cp = b & 0x1F;
      } else if (b >= 0xE0 && b <= 0xEF) {
        if (b == 0xE0) lower = 0xA0;
        if (b == 0xED) upper = 0x9F;
        needed = 2, cp = b & 0xF;
      } else if (b >= 0xF0 && b <= 0xF4) {
        if (b == 0xF0) lower = 0x90;
        if (b == 0xF4) upper = 0x8F;
        needed = 3, cp = b & 0x7;
      } else {
        out += R;
      }
      continue;
    }
    if (b < lower || b > upper) {
      cp = 0, needed = 0, seen = 0, lower = 0x80, upper = 0xBF;
      out += R;
      --i;  // prepend
      continue;
    }
    lower = 0x80, upper = 0xBF;
    cp = (cp << 6) | (b & 0x3F);
    if (++seen == needed) {
      out += cp;
      cp = 0, needed = 0, seen = 0;
    }
  }
  return out;
}

TEST(decoders, utf_8_fast_path_agrees_with_the_standard_on_random_input) {
  // Runs of ASCII of every length put the multi-byte and invalid pieces at
  // every offset of the word-at-a-time loop.
  // clang-format off
  std::vector<std::string> const pieces = {
      "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xED\xA0\x80", "\xC3", "\xE2\x82", "\xF0\x9F\x98",
      "\x80",     "\xBF",         "\xC0",             "\xF5",         "\xFF", "\xE0\x80", "\xF4\x90"};
  // clang-format on
  std::mt19937 rng(12345);
  for (int iteration = 0; iteration < 20000; ++iteration) {
    std::string input;
    int const parts = static_cast<int>(rng() % 8);
    for (int k = 0; k < parts; ++k) {
      input.append(rng() % 40, 'a' + static_cast<char>(k));
      if (rng() % 4 != 0) input += pieces[rng() % pieces.size()];
    }
    std::string const expected = utf8(reference_utf_8(input));
    ASSERT_EQ(show_bytes(enc::decode_without_bom(input, encoding::utf_8)), show_bytes(expected))
        << show_bytes(input);
    ASSERT_EQ(enc::decode_owned(input, encoding::utf_8), enc::decode(input, encoding::utf_8))
        << show_bytes(input);
    // Well-formed exactly when it decodes to itself.
    ASSERT_EQ(enc::is_utf8(input), expected == input) << show_bytes(input);
  }
}

TEST(decoders, utf_16_unpaired_surrogates_and_odd_bytes) {
  // clang-format off
  run_cases({
      {encoding::utf_16le, "41 00 E9 00 AC 20", U"A\u00E9\u20AC"},
      {encoding::utf_16be, "00 41 00 E9 20 AC", U"A\u00E9\u20AC"},
      {encoding::utf_16le, "3D D8 00 DE", U"\U0001F600"},
      {encoding::utf_16be, "D8 3D DE 00", U"\U0001F600"},
      {encoding::utf_16le, "41", {R}},                      // odd trailing byte
      {encoding::utf_16le, "41 00 42", {U'A', R}},
      {encoding::utf_16le, "00 D8 41 00", {R, U'A'}},       // lead surrogate, then a non-trail unit
      {encoding::utf_16be, "D8 00 D8 00 DC 00", {R, U'\U00010000'}},  // ...which may be a lead itself
      {encoding::utf_16le, "00 DC 41 00", {R, U'A'}},       // trail surrogate alone
      {encoding::utf_16le, "00 D8", {R}},                   // lead surrogate at the end
      {encoding::utf_16le, "00 D8 41", {R}},                // ...with an odd byte: still one error
      {encoding::utf_16be, "D8 00 DC", {R}},
      {encoding::utf_16be, "FE FF 00 41", U"\uFEFFA"},      // no BOM handling here
  });
  // clang-format on
}

TEST(decoders, utf_16_cases_at_every_offset_of_the_ascii_runs) {
  // The decoders take ASCII sixteen units at a time and the rest unit by
  // unit, in blocks of 4096 units. Each case comes after ASCII of every
  // length across a run's end and a block's, and before ASCII or the end,
  // in both byte orders, with and without an odd last byte.
  struct units_case {
    std::u16string units;
    std::u32string output;
  };
  // clang-format off
  std::vector<units_case> const cases = {
      {{0x7F, 0x80, 0x7FF, 0x800}, U"\u007F\u0080\u07FF\u0800"},  // each UTF-8 length's ends
      {{0xD7FF, 0xE000, 0xFFFF}, U"\uD7FF\uE000\uFFFF"},            // the surrogates' neighbours
      {{0x8000, 0xFF41, 0x0100}, U"\u8000\uFF41\u0100"},           // not ASCII by their low byte
      {{0xD83D, 0xDE00}, U"\U0001F600"},
      {{0xDBFF, 0xDFFF}, U"\U0010FFFF"},
      {{0xD800}, {R}},                      // lone lead: what follows is read on its own
      {{0xDC00}, {R}},                      // lone trail
      {{0xD800, 0xD800, 0xDC00}, {R, U'\U00010000'}},
      {{0xDFFF, 0xD800, 0x41}, {R, R, U'A'}},
  };
  // clang-format on
  std::size_t const suffixes[] = {0, 1, 20};
  std::vector<std::size_t> prefixes;
  for (std::size_t n = 0; n <= 40; ++n) prefixes.push_back(n);
  for (std::size_t n = 4080; n <= 4100; ++n) prefixes.push_back(n);
  auto const ascii = [](std::size_t n) {
    std::u32string text;
    for (std::size_t i = 0; i < n; ++i) text += static_cast<char32_t>('a' + i % 26);
    return text;
  };
  for (bool const big_endian : {false, true}) {
    encoding const e = big_endian ? encoding::utf_16be : encoding::utf_16le;
    auto const bytes_of = [&](std::u16string_view units) {
      std::string bytes;
      for (char16_t const u : units) {
        char const high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
        bytes += big_endian ? high : low;
        bytes += big_endian ? low : high;
      }
      return bytes;
    };
    for (auto const& c : cases) {
      for (std::size_t const prefix : prefixes) {
        for (std::size_t const suffix : suffixes) {
          std::u32string const before = ascii(prefix), after = ascii(suffix);
          std::u16string const units = std::u16string(before.begin(), before.end()) + c.units +
                                       std::u16string(after.begin(), after.end());
          std::u32string const output = before + c.output + after;
          // A lead surrogate and an odd byte outstanding at the end are one error.
          bool const lead_at_end = suffix == 0 && (c.units.back() & 0xFC00) == 0xD800;
          for (bool const odd : {false, true}) {
            std::string const input = bytes_of(units) + (odd ? "\x41" : "");
            std::u32string const expected = output + (odd && !lead_at_end ? U"\uFFFD" : U"");
            ASSERT_EQ(show_bytes(enc::decode_without_bom(input, e)), show_bytes(utf8(expected)))
                << enc::name(e) << ", " << prefix << " ASCII, then case " << (&c - cases.data())
                << ", then " << suffix << " ASCII" << (odd ? " and an odd byte" : "");
          }
        }
      }
    }
  }
}

TEST(decoders, replacement_and_x_user_defined) {
  run_cases({
      {encoding::replacement, "", U""},
      {encoding::replacement, "41", {R}},
      {encoding::replacement, "41 42 43 E9 00", {R}},
      {encoding::x_user_defined, "41 80 FF", U"A\uF780\uF7FF"},
  });
}

TEST(decoders, gb18030_and_gbk) {
  for (encoding e : {encoding::gb18030, encoding::gbk}) {
    // clang-format off
    run_cases({
        {e, "41 80 FF", {U'A', U'\u20AC', R}},
        {e, "81 40", U"\u4E02"},
        {e, "81 30 81 30", U"\u0080"},
        {e, "81 35 F4 37", U"\uE7C7"},                 // pointer 7457
        {e, "84 31 A4 39", U"\uFFFF"},
        {e, "84 31 A5 30", {R}},                       // pointer 39420: no code point
        {e, "90 30 81 30", U"\U00010000"},
        {e, "E3 32 9A 35", U"\U0010FFFF"},
        {e, "E3 32 9A 36", {R}},
        {e, "FE 39 FE 39", {R}},
        {e, "81", {R}},                                // end of input after each byte
        {e, "81 30", {R}},
        {e, "81 30 81", {R}},
        {e, "81 7F", {R, 0x7F}},                       // ASCII after a lead is given back
        {e, "81 FF", {R}},                             // ...other bytes are not
        {e, "81 30 41", {R, U'0', U'A'}},              // second and byte given back
        {e, "81 30 FF", {R, U'0', R}},
        {e, "81 30 81 41", {R, U'0', U'\u4E04'}},      // second, third and byte given back
        {e, "81 30 81 81 30 81 30", {R, U'0', U'\u4E96', U'0', R}},
    });
    // clang-format on
  }
}

TEST(decoders, big5) {
  // clang-format off
  run_cases({
      {encoding::big5, "41 A4 40", U"A\u4E00"},
      {encoding::big5, "88 62 88 64 88 A3 88 A5", U"\u00CA\u0304\u00CA\u030C\u00EA\u0304\u00EA\u030C"},
      {encoding::big5, "80", {R}},
      {encoding::big5, "FF", {R}},
      {encoding::big5, "A1", {R}},
      {encoding::big5, "81 40", {R, U'@'}},   // pointer without a code point, ASCII given back
      {encoding::big5, "A1 7F", {R, 0x7F}},   // trail out of range, ASCII given back
      {encoding::big5, "A1 80", {R}},
      {encoding::big5, "A1 40 A1", {U'\u3000', R}},
  });
  // clang-format on
}

TEST(decoders, euc_jp) {
  // clang-format off
  run_cases({
      {encoding::euc_jp, "A4 A2 8E A1 8E DF", U"\u3042\uFF61\uFF9F"},
      {encoding::euc_jp, "8F A2 AF", U"\u02D8"},            // JIS X 0212
      {encoding::euc_jp, "8E E0", {R}},
      {encoding::euc_jp, "8E 41", {R, U'A'}},
      {encoding::euc_jp, "8F 41", {R, U'A'}},
      {encoding::euc_jp, "8F A1 41", {R, U'A'}},
      {encoding::euc_jp, "8F A1 41 A4 A2", {R, U'A', U'\u3042'}},  // the JIS X 0212 flag is cleared
      {encoding::euc_jp, "8F A1 A1", {R}},                  // pointer 0 of JIS X 0212 has no code point
      {encoding::euc_jp, "A1 41", {R, U'A'}},
      {encoding::euc_jp, "A1 FF", {R}},
      {encoding::euc_jp, "A1", {R}},
      {encoding::euc_jp, "8F A1", {R}},
      {encoding::euc_jp, "80 A0 FF", {R, R, R}},
  });
  // clang-format on
}

TEST(decoders, shift_jis) {
  // clang-format off
  run_cases({
      {encoding::shift_jis, "82 A0 41 80 A1 DF", U"\u3042A\u0080\uFF61\uFF9F"},
      {encoding::shift_jis, "F0 40 F9 FC", U"\uE000\uE757"},   // user-defined area
      {encoding::shift_jis, "82 41", {R, U'A'}},               // pointer without a code point
      {encoding::shift_jis, "81 20", {R, U' '}},               // trail out of range, ASCII given back
      {encoding::shift_jis, "81 7F", {R, 0x7F}},
      {encoding::shift_jis, "81 FD", {R}},
      {encoding::shift_jis, "81", {R}},
      {encoding::shift_jis, "A0 FD FE FF", {R, R, R, R}},
  });
  // clang-format on
}

TEST(decoders, euc_kr) {
  run_cases({
      {encoding::euc_kr, "B0 A1 81 41", U"\uAC00\uAC02"},
      {encoding::euc_kr, "81 40", {R, U'@'}},
      {encoding::euc_kr, "A1 FF", {R}},
      {encoding::euc_kr, "81", {R}},
      {encoding::euc_kr, "80 FF", {R, R}},
  });
}

TEST(decoders, iso_2022_jp_state_machine) {
  const auto e = encoding::iso_2022_jp;
  // clang-format off
  run_cases({
      {e, "41 1B 28 4A 5C 7E 41 1B 28 42 5C 7E", U"A\u00A5\u203EA\\~"},   // Roman
      {e, "1B 24 42 30 21 1B 28 42", U"\u4E9C"},                          // JIS X 0208
      {e, "1B 24 40 21 21", U"\u3000"},
      {e, "1B 28 49 21 5F", U"\uFF61\uFF9F"},                              // katakana
      {e, "1B 28 42", U""},
      {e, "1B 28 42 41 1B 28 42 42", U"AB"},
      {e, "1B 24 42 1B 28 42", {R}},       // two escapes with nothing between
      {e, "1B 28 4A 1B 28 4A 41", {R, U'A'}},
      {e, "1B", {R}},                      // escape start at end
      {e, "1B 41", {R, U'A'}},             // byte after ESC given back
      {e, "1B 1B 28 42 41", {R, U'A'}},
      {e, "1B 28", {R, U'('}},             // lead given back at end
      {e, "1B 28 41", {R, U'(', U'A'}},    // lead and byte given back
      {e, "1B 24 41", {R, U'$', U'A'}},
      {e, "1B 28 4A 1B 28 41 5C", {R, U'(', U'A', U'\u00A5'}},  // back in the output state
      {e, "0E 0F 80", {R, R, R}},
      {e, "1B 28 4A 0E", {R}},
      {e, "1B 28 49 60 20", {R, R}},
      {e, "1B 24 42 0A", {R}},             // JIS X 0208 lead state takes no controls
      {e, "1B 24 42 30", {R}},             // lead at end
      {e, "1B 24 42 30 0A 21 21", {R, U'\u3000'}},  // a bad trail is swallowed
      {e, "1B 24 42 30 1B 28 42 41", {R, U'A'}},     // ESC as trail: error, then the escape
      {e, "1B 24 42 7E 7E", {R}},          // pointer without a code point
  });
  // clang-format on
}

// Whatever the bytes, every decoder yields well-formed UTF-8 (no surrogates,
// nothing beyond U+10FFFF), and the same text from a view as from an owned
// buffer.
TEST(decoders, random_bytes_decode_to_well_formed_utf_8) {
  // Bytes that mean something to some decoder, and plenty of random ones.
  std::string const interesting = hex_bytes(
      "00 0A 0E 0F 1B 21 24 28 30 39 40 42 49 4A 5C 7E 7F 80 81 8E 8F A0 A1 D8 DC DF E0 ED F0 F4 FE FF");
  std::mt19937 rng(2024);
  for (std::size_t k = 0; k < ::encoding::encoding_count; ++k) {
    const auto e = static_cast<encoding>(k);
    for (int iteration = 0; iteration < 3000; ++iteration) {
      std::string input(rng() % 48, '\0');
      for (char& c : input) {
        c = rng() % 2 ? interesting[rng() % interesting.size()] : static_cast<char>(rng());
      }
      std::string const out = enc::decode(input, e);
      ASSERT_EQ(enc::decode_without_bom(out, encoding::utf_8), out)
          << enc::name(e) << " " << show_bytes(input);
      ASSERT_EQ(enc::decode_owned(input, e), out) << enc::name(e) << " " << show_bytes(input);
    }
  }
}

// Every decoder is linear: input built to make a decoder back up or restart
// as often as it can still decodes at full speed.
TEST(decoders, adversarial_input_decodes_in_linear_time) {
  struct adversarial {
    encoding e;
    std::string unit;
  };
  // clang-format off
  std::vector<adversarial> const inputs = {
      {encoding::utf_8, "\xF0\x9F\x98"},         {encoding::utf_8, "\xE0\x80"},
      {encoding::utf_16le, std::string("\x00\xD8", 2)}, {encoding::gb18030, "\x81\x30\x81"},
      {encoding::gb18030, "\x81\x30"},           {encoding::big5, "\xA1\x7F"},
      {encoding::euc_jp, "\x8F\xA1"},            {encoding::shift_jis, "\x81\x7F"},
      {encoding::euc_kr, "\x81\x40"},            {encoding::iso_2022_jp, "\x1B\x24"},
      {encoding::iso_2022_jp, "\x1B(B"},         {encoding::iso_2022_jp, "\x1B"},
  };
  // clang-format on
  for (const auto& [e, unit] : inputs) {
    std::string input;
    while (input.size() < (1u << 20)) input += unit;
    const auto start = std::chrono::steady_clock::now();
    std::string const out = enc::decode_without_bom(input, e);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // A decoder that revisits input grows quadratically: minutes, not this.
    EXPECT_LT(elapsed, std::chrono::seconds(5)) << enc::name(e) << " " << show_bytes(unit);
    // No input byte yields more than one U+FFFD and its own character.
    EXPECT_LE(out.size(), 4 * input.size() + 3) << enc::name(e);
    EXPECT_FALSE(out.empty());
  }
}

TEST(decode, bom_sniffing_overrides_the_encoding_and_is_dropped) {
  struct bom_case {
    const char* input;
    encoding fallback;
    std::u32string output;
  };
  // clang-format off
  std::vector<bom_case> const cases = {
      {"EF BB BF 41", encoding::windows_1252, U"A"},
      {"EF BB BF", encoding::utf_8, U""},
      {"EF BB BF EF BB BF", encoding::utf_8, U"\uFEFF"},        // only the first mark goes
      {"EF BB", encoding::utf_8, {R}},                          // two bytes are no UTF-8 mark
      {"EF BB", encoding::windows_1252, U"\u00EF\u00BB"},
      {"FE FF 00 41", encoding::utf_8, U"A"},
      {"FF FE 41 00", encoding::utf_8, U"A"},
      {"FF FE 41", encoding::utf_8, {R}},
      {"FF FE", encoding::utf_8, U""},
      {"FE", encoding::utf_8, {R}},
      {"FF FE 41 00", encoding::utf_16be, U"A"},                // the mark wins over the label
      {"EF BB BF 41", encoding::replacement, U"A"},
      {"41", encoding::replacement, {R}},
      {"", encoding::replacement, U""},
      {"FF FE 00 D8", encoding::shift_jis, {R}},
  };
  // clang-format on
  for (const auto& c : cases) {
    std::string const in = hex_bytes(c.input);
    std::string const expected = show_bytes(utf8(c.output));
    EXPECT_EQ(show_bytes(enc::decode(in, c.fallback)), expected) << c.input;
    EXPECT_EQ(show_bytes(enc::decode_owned(in, c.fallback)), expected) << c.input;
  }
}

TEST(decode, valid_utf_8_is_handed_back_in_its_own_buffer) {
  std::string body(100000, 'x');
  body.insert(0, "\xEF\xBB\xBF");
  body += "\xC3\xA9";
  const char* const data = body.data();
  std::string const text = enc::decode_owned(std::move(body), encoding::utf_8);
  EXPECT_EQ(text.data(), data);
  EXPECT_EQ(text.size(), 100002u);
  EXPECT_EQ(text.substr(99998), "xx\xC3\xA9");
}

}  // namespace
