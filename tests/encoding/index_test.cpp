// Every entry of every index the decoders use, read from the standard's index
// files at run time, decodes to its code point through every encoding that
// reaches it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoding/encoding.h"
#include "test_support.h"

namespace {

namespace enc = ::encoding;
using enc::encoding;
using encoding_test::read_index;
using encoding_test::show_bytes;
using encoding_test::utf8;

struct sample {
  std::uint32_t pointer;
  std::string bytes;
  std::string expected;  // UTF-8
};

// Decodes all samples in one run (they are self-contained, so the decoder is
// back in its initial state after each) and, only if that differs, one by one
// to name the pointers that fail.
void expect_samples(encoding e, std::string_view prefix, std::vector<sample> const& samples,
                    std::string_view suffix = {}) {
  ASSERT_FALSE(samples.empty());
  std::string input(prefix), expected;
  for (const auto& s : samples) {
    input += s.bytes;
    expected += s.expected;
  }
  input += suffix;
  if (enc::decode_without_bom(input, e) == expected) return;
  int reported = 0;
  for (const auto& s : samples) {
    std::string const one = std::string(prefix) + s.bytes + std::string(suffix);
    std::string const got = enc::decode_without_bom(one, e);
    if (got != s.expected) {
      ADD_FAILURE() << enc::name(e) << " pointer " << s.pointer << " bytes " << show_bytes(one)
                    << ": got " << show_bytes(got) << ", expected " << show_bytes(s.expected);
      if (++reported == 10) return;
    }
  }
  ADD_FAILURE() << enc::name(e) << ": the samples decode one by one but not run together";
}

std::string bytes_of(std::initializer_list<unsigned> bytes) {
  std::string s;
  for (unsigned b : bytes) s += static_cast<char>(b);
  return s;
}

TEST(indexes, single_byte_encodings_map_every_byte_by_their_index) {
  struct single_byte {
    encoding e;
    const char* index;
  };
  // clang-format off
  std::vector<single_byte> const encodings = {
      {encoding::ibm866, "ibm866"},           {encoding::iso_8859_2, "iso-8859-2"},
      {encoding::iso_8859_3, "iso-8859-3"},   {encoding::iso_8859_4, "iso-8859-4"},
      {encoding::iso_8859_5, "iso-8859-5"},   {encoding::iso_8859_6, "iso-8859-6"},
      {encoding::iso_8859_7, "iso-8859-7"},   {encoding::iso_8859_8, "iso-8859-8"},
      {encoding::iso_8859_8_i, "iso-8859-8"}, {encoding::iso_8859_10, "iso-8859-10"},
      {encoding::iso_8859_13, "iso-8859-13"}, {encoding::iso_8859_14, "iso-8859-14"},
      {encoding::iso_8859_15, "iso-8859-15"}, {encoding::iso_8859_16, "iso-8859-16"},
      {encoding::koi8_r, "koi8-r"},           {encoding::koi8_u, "koi8-u"},
      {encoding::macintosh, "macintosh"},     {encoding::windows_874, "windows-874"},
      {encoding::windows_1250, "windows-1250"}, {encoding::windows_1251, "windows-1251"},
      {encoding::windows_1252, "windows-1252"}, {encoding::windows_1253, "windows-1253"},
      {encoding::windows_1254, "windows-1254"}, {encoding::windows_1255, "windows-1255"},
      {encoding::windows_1256, "windows-1256"}, {encoding::windows_1257, "windows-1257"},
      {encoding::windows_1258, "windows-1258"}, {encoding::x_mac_cyrillic, "x-mac-cyrillic"},
  };
  // clang-format on
  for (const auto& [e, stem] : encodings) {
    const auto index = read_index(stem);
    // All 256 bytes: ASCII maps to itself, the rest by the index, and a byte
    // the index leaves out is an error.
    std::vector<sample> samples;
    for (unsigned b = 0; b < 256; ++b) {
      char32_t cp = b;
      if (b >= 0x80) {
        const auto it = index.find(b - 0x80);
        cp = it == index.end() ? U'\uFFFD' : it->second;
      }
      samples.push_back({b, bytes_of({b}), utf8(std::u32string(1, cp))});
    }
    expect_samples(e, {}, samples);
  }
}

TEST(indexes, x_user_defined_maps_high_bytes_to_the_private_use_area) {
  std::vector<sample> samples;
  for (unsigned b = 0; b < 256; ++b) {
    char32_t const cp = b < 0x80 ? b : 0xF780 + b - 0x80;
    samples.push_back({b, bytes_of({b}), utf8(std::u32string(1, cp))});
  }
  expect_samples(encoding::x_user_defined, {}, samples);
}

TEST(indexes, jis0208_through_euc_jp_iso_2022_jp_and_shift_jis) {
  const auto index = read_index("jis0208");
  std::vector<sample> euc_jp, iso_2022_jp, shift_jis;
  for (const auto& [pointer, cp] : index) {
    std::string const expected = utf8(std::u32string(1, cp));
    unsigned const row = pointer / 94, cell = pointer % 94;
    if (row < 94) {  // EUC-JP and ISO-2022-JP reach rows 0..93 only
      euc_jp.push_back({pointer, bytes_of({0xA1 + row, 0xA1 + cell}), expected});
      iso_2022_jp.push_back({pointer, bytes_of({0x21 + row, 0x21 + cell}), expected});
    }
    unsigned const lead = pointer / 188, trail = pointer % 188;
    shift_jis.push_back({pointer,
                         bytes_of({lead < 0x1F ? 0x81 + lead : 0xC1 + lead,
                                   trail < 0x3F ? 0x40 + trail : 0x41 + trail}),
                         expected});
  }
  expect_samples(encoding::euc_jp, {}, euc_jp);
  expect_samples(encoding::iso_2022_jp, "\x1B$B", iso_2022_jp, "\x1B(B");
  expect_samples(encoding::shift_jis, {}, shift_jis);
}

TEST(indexes, jis0212_through_euc_jp) {
  const auto index = read_index("jis0212");
  std::vector<sample> samples;
  for (const auto& [pointer, cp] : index) {
    unsigned const row = pointer / 94, cell = pointer % 94;
    samples.push_back(
        {pointer, bytes_of({0x8F, 0xA1 + row, 0xA1 + cell}), utf8(std::u32string(1, cp))});
  }
  expect_samples(encoding::euc_jp, {}, samples);
}

TEST(indexes, euc_kr) {
  const auto index = read_index("euc-kr");
  std::vector<sample> samples;
  for (const auto& [pointer, cp] : index) {
    samples.push_back({pointer, bytes_of({0x81 + pointer / 190, 0x41 + pointer % 190}),
                       utf8(std::u32string(1, cp))});
  }
  expect_samples(encoding::euc_kr, {}, samples);
}

TEST(indexes, gb18030_two_byte_through_gbk_and_gb18030) {
  const auto index = read_index("gb18030");
  std::vector<sample> samples;
  for (const auto& [pointer, cp] : index) {
    unsigned const trail = pointer % 190;
    samples.push_back({pointer,
                       bytes_of({0x81 + pointer / 190, trail < 0x3F ? 0x40 + trail : 0x41 + trail}),
                       utf8(std::u32string(1, cp))});
  }
  expect_samples(encoding::gbk, {}, samples);
  expect_samples(encoding::gb18030, {}, samples);
}

std::string gb18030_four_bytes(std::uint32_t pointer) {
  return bytes_of({0x81 + pointer / 12600, 0x30 + pointer % 12600 / 1260,
                   0x81 + pointer % 1260 / 10, 0x30 + pointer % 10});
}

TEST(indexes, gb18030_four_byte_ranges) {
  const auto ranges = read_index("gb18030-ranges");
  std::vector<sample> samples;
  // The first and last pointer of every range; a range runs up to the next
  // one's start, the last BMP range up to pointer 39419 (U+FFFF).
  for (auto it = ranges.begin(); it != ranges.end(); ++it) {
    const auto [pointer, cp] = *it;
    if (pointer == 189000) continue;  // the supplementary planes, below
    const auto next = std::next(it);
    std::uint32_t const last =
        (next == ranges.end() || next->first == 189000) ? 39419 : next->first - 1;
    for (std::uint32_t p : {pointer, last}) {
      if (p == 7457) continue;  // the one exception, below
      samples.push_back({p, gb18030_four_bytes(p), utf8(std::u32string(1, cp + (p - pointer)))});
    }
  }
  ASSERT_EQ(samples.back().expected, utf8(U"\uFFFF"));
  // Pointer 7457 gives U+E7C7, not what its range would.
  samples.push_back({7457, gb18030_four_bytes(7457), utf8(U"\uE7C7")});
  // Pointers 189000..1237575 are U+10000..U+10FFFF; those between and beyond are errors.
  samples.push_back({189000, gb18030_four_bytes(189000), utf8(U"\U00010000")});
  samples.push_back(
      {200000, gb18030_four_bytes(200000), utf8(std::u32string(1, 0x10000 + 200000 - 189000))});
  samples.push_back({1237575, gb18030_four_bytes(1237575), utf8(U"\U0010FFFF")});
  for (std::uint32_t p : {39420u, 100000u, 188999u, 1237576u, 1587599u}) {
    samples.push_back({p, gb18030_four_bytes(p), utf8(U"\uFFFD")});
  }
  expect_samples(encoding::gb18030, {}, samples);
  expect_samples(encoding::gbk, {}, samples);
}

TEST(indexes, big5) {
  const auto index = read_index("big5");
  std::vector<sample> samples;
  for (const auto& [pointer, cp] : index) {
    unsigned const trail = pointer % 157;
    samples.push_back({pointer,
                       bytes_of({0x81 + pointer / 157, trail < 0x3F ? 0x40 + trail : 0x62 + trail}),
                       utf8(std::u32string(1, cp))});
  }
  // The four pointers that give a letter and a combining mark (not in the index).
  samples.push_back({1133, bytes_of({0x88, 0x62}), utf8(U"\u00CA\u0304")});
  samples.push_back({1135, bytes_of({0x88, 0x64}), utf8(U"\u00CA\u030C")});
  samples.push_back({1164, bytes_of({0x88, 0xA3}), utf8(U"\u00EA\u0304")});
  samples.push_back({1166, bytes_of({0x88, 0xA5}), utf8(U"\u00EA\u030C")});
  expect_samples(encoding::big5, {}, samples);
}

}  // namespace
