// The chunk tests every wide byte search stands on, in both forms: each
// byte value at each place of a chunk, against the test written byte by
// byte. The SSE2 form's signed compares are where a fault would hide
// (bytes from 0x80 up, 0x7F, the ends of a range).
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "infra/byte_scan.h"

namespace {

namespace scan = infra::byte_scan;

template <typename Test>
scan::byte_mask reference(const std::array<unsigned char, scan::chunk_size>& bytes, Test test) {
  scan::byte_mask mask = 0;
  for (std::size_t i = 0; i != bytes.size(); ++i) {
    if (test(bytes[i])) mask |= scan::byte_mask{1} << i;
  }
  return mask;
}

template <typename Chunk>
void every_byte_at_every_place(const char* form) {
  SCOPED_TRACE(form);
  for (unsigned value = 0; value != 256; ++value) {
    for (std::ptrdiff_t at = 0; at != scan::chunk_size; ++at) {
      // A second byte value two places on, so that masks with two bits set
      // are seen too.
      std::array<unsigned char, scan::chunk_size> bytes;
      bytes.fill('a');
      bytes[at] = static_cast<unsigned char>(value);
      bytes[(at + 2) % scan::chunk_size] = static_cast<unsigned char>(255 - value);
      SCOPED_TRACE(testing::Message() << "byte " << value << " at " << at);

      const Chunk c = Chunk::load(bytes.data());
      EXPECT_EQ((c.template equal_to_any<'<', '&', '\0'>()),
                reference(bytes, [](unsigned char b) { return b == '<' || b == '&' || b == 0; }));
      EXPECT_EQ((c.template equal_to_pair_or_any<'"', '&', '\0'>()),
                reference(bytes, [](unsigned char b) { return b == '"' || b == '&' || b == 0; }));
      EXPECT_EQ((c.template equal_to_pair_or_any<'\'', '&'>()),
                reference(bytes, [](unsigned char b) { return b == '\'' || b == '&'; }));
      EXPECT_EQ((c.template equal_to_any<'\xFF'>()),
                reference(bytes, [](unsigned char b) { return b == 0xFF; }));
      EXPECT_EQ(c.non_ascii(), reference(bytes, [](unsigned char b) { return b >= 0x80; }));
      EXPECT_EQ((c.template outside_ascii_range<0x20, 0x7E>()),
                reference(bytes, [](unsigned char b) { return b < 0x20 || b > 0x7E; }));
      EXPECT_EQ((c.template outside_ascii_range<0x20, 0x7F>()),
                reference(bytes, [](unsigned char b) { return b < 0x20 || b > 0x7F; }));
      EXPECT_EQ((c.template outside_ascii_range<0, 0>()),
                reference(bytes, [](unsigned char b) { return b != 0; }));

      std::array<unsigned char, scan::chunk_size + 2> out;
      out.fill('-');
      c.store(out.data() + 1);
      EXPECT_EQ(std::memcmp(out.data() + 1, bytes.data(), bytes.size()), 0);
      EXPECT_EQ(out.front(), '-');
      EXPECT_EQ(out.back(), '-');
    }
  }
}

TEST(infra_byte_scan, chunk_tests_agree_with_the_byte_by_byte_tests) {
  every_byte_at_every_place<scan::portable::chunk>("portable");
#if defined(__SSE2__)
  every_byte_at_every_place<scan::sse2::chunk>("sse2");
#endif
}

TEST(infra_byte_scan, loads_need_no_alignment_and_masks_of_two_chunks_combine) {
  const std::string text = "x0123456789abcde<<23456789abcdef<";
  const scan::chunk low = scan::chunk::load(text.data() + 1);
  const scan::chunk high = scan::chunk::load(text.data() + 1 + scan::chunk_size);
  const scan::byte_mask both = low.equal_to_any<'<'>() | high.equal_to_any<'<'>()
                                                             << scan::chunk_size;
  EXPECT_EQ(both,
            (scan::byte_mask{1} << 15) | (scan::byte_mask{1} << 16) | (scan::byte_mask{1} << 31));
  EXPECT_EQ(scan::first_set(both), 15u);
}

template <bool BigEndian>
void narrow_every_edge_unit_at_every_place(const char* form, auto narrow) {
  SCOPED_TRACE(testing::Message() << form << (BigEndian ? ", big-endian" : ", little-endian"));
  // The ends of ASCII, and units from 0x8000 up, which SSE2 takes as negative.
  for (const unsigned unit : {0x00u, 0x41u, 0x7Fu, 0x80u, 0xFFu, 0x100u, 0x17Fu, 0x7FFFu, 0x8000u,
                              0x8041u, 0xFF00u, 0xFFFFu}) {
    for (std::ptrdiff_t at = 0; at != scan::chunk_size; ++at) {
      SCOPED_TRACE(testing::Message() << "unit " << unit << " at " << at);
      std::array<unsigned, scan::chunk_size> units;
      for (std::size_t i = 0; i != units.size(); ++i) units[i] = 'a' + static_cast<unsigned>(i);
      units[static_cast<std::size_t>(at)] = unit;
      std::array<unsigned char, 2 * scan::chunk_size + 1> bytes;  // unaligned by one
      for (std::size_t i = 0; i != units.size(); ++i) {
        bytes[1 + 2 * i + (BigEndian ? 0 : 1)] = static_cast<unsigned char>(units[i] >> 8);
        bytes[1 + 2 * i + (BigEndian ? 1 : 0)] = static_cast<unsigned char>(units[i] & 0xFF);
      }
      std::array<unsigned char, scan::chunk_size> out;
      out.fill('-');
      const scan::byte_mask mask = narrow(bytes.data() + 1, out.data());
      EXPECT_EQ(mask, unit >= 0x80 ? scan::byte_mask{1} << at : 0u);
      for (std::size_t i = 0; i != units.size(); ++i) {
        if (units[i] < 0x80) {
          EXPECT_EQ(out[i], units[i]) << "byte " << i;
        }
      }
    }
  }
}

TEST(infra_byte_scan, utf16_narrowing_marks_each_unit_from_0x80_up) {
  narrow_every_edge_unit_at_every_place<false>("portable", scan::portable::narrow_utf16<false>);
  narrow_every_edge_unit_at_every_place<true>("portable", scan::portable::narrow_utf16<true>);
#if defined(__SSE2__)
  narrow_every_edge_unit_at_every_place<false>("sse2", scan::sse2::narrow_utf16<false>);
  narrow_every_edge_unit_at_every_place<true>("sse2", scan::sse2::narrow_utf16<true>);
#endif
}

}  // namespace
