// lib/encoding beside ICU's converters (ucnv) and glibc's iconv, on the
// same inputs in one run: decoding to UTF-8 in MB/s of input, and how often
// each decodes otherwise than the WHATWG Encoding Standard's indexes say.
//
// usage: encoding_field [TESTDATA_DIR]   (default: the tree's conformance data)
//
// Speed: each decoder converts the same few MB to UTF-8, into a buffer it
// is given, best of seven rounds of CPU time, the decoders taking turns.
// The inputs are made from the indexes with a fixed seed: a realistic page
// (UTF-8, mostly ASCII), Japanese text as UTF-8 and UTF-16LE, and text of
// each legacy encoding, a quarter of it ASCII, all of it characters every
// decoder maps.
//
// Correctness: every byte sequence that the standard's index maps
// (windows-1252: each byte; Shift_JIS: its single bytes and every pointer of
// index-jis0208 that it decodes; GB18030: every two-byte pointer of
// index-gb18030 and every four-byte pointer below 39420 through
// index-gb18030-ranges) is decoded alone, and counted when the result is
// not the index's code point; UTF-8: every sequence of two bytes, three
// bytes, and four bytes with a fixed last two, counted when a decoder
// accepts one that is ill-formed or rejects one that is well-formed.
#include <iconv.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench_page.h"
#include "encoding/encoding.h"
#include "encoding_index.h"
#include "infra/infra.h"

namespace {

// pointer -> code point, from an index file of the Encoding Standard.
std::map<std::uint32_t, char32_t> read_index(const std::string& path) {
  const std::string text = bench_support::read_file(path);
  if (text.empty()) {
    std::fprintf(stderr, "encoding_field: cannot read %s\n", path.c_str());
    std::exit(1);
  }
  return encoding_index::parse(text);
}

std::string utf8(char32_t cp) {
  char out[4];
  return {out, infra::encode_utf8(cp, out)};
}

// A decoder: bytes to UTF-8 in a buffer of its own (valid until its next
// call), or nothing when it refuses the input.
using decoder = std::function<std::optional<std::string_view>(std::string_view)>;

// lib/encoding's API makes the string it returns.
decoder ours(encoding::encoding e) {
  auto out = std::make_shared<std::string>();
  return [e, out](std::string_view bytes) -> std::optional<std::string_view> {
    *out = encoding::decode_without_bom(bytes, e);
    return *out;
  };
}

// The peers write into a buffer kept from call to call, grown when the input
// needs more (three bytes of UTF-8 per input byte at most).
char* room(std::string& buffer, std::size_t input_size) {
  if (buffer.size() < input_size * 3 + 16) buffer.resize(input_size * 3 + 16);
  return buffer.data();
}

// ICU: the named converter to UTF-8 through ucnv_convertEx's pivot, with
// ICU's default callbacks (substitution).
decoder icu_ucnv(const char* name) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* from = ucnv_open(name, &status);
  UConverter* to = ucnv_open("UTF-8", &status);
  if (U_FAILURE(status)) {
    std::fprintf(stderr, "encoding_field: ICU has no converter %s\n", name);
    std::exit(1);
  }
  auto out = std::make_shared<std::string>();
  return [from, to, out](std::string_view bytes) -> std::optional<std::string_view> {
    char* const begin = room(*out, bytes.size());
    char* target = begin;
    const char* source = bytes.data();
    UErrorCode error = U_ZERO_ERROR;
    ucnv_convertEx(to, from, &target, begin + out->size(), &source, bytes.data() + bytes.size(),
                   nullptr, nullptr, nullptr, nullptr, true, true, &error);
    if (U_FAILURE(error)) return std::nullopt;
    return std::string_view(begin, static_cast<std::size_t>(target - begin));
  };
}

// glibc's iconv to UTF-8; it stops at the first sequence it cannot convert.
decoder glibc_iconv(const char* name) {
  iconv_t cd = iconv_open("UTF-8", name);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::fprintf(stderr, "encoding_field: iconv has no %s\n", name);
    std::exit(1);
  }
  auto out = std::make_shared<std::string>();
  return [cd, out](std::string_view bytes) -> std::optional<std::string_view> {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* const begin = room(*out, bytes.size());
    char* in = const_cast<char*>(bytes.data());
    std::size_t in_left = bytes.size();
    char* target = begin;
    std::size_t out_left = out->size();
    if (iconv(cd, &in, &in_left, &target, &out_left) == static_cast<std::size_t>(-1)) {
      return std::nullopt;
    }
    return std::string_view(begin, static_cast<std::size_t>(target - begin));
  };
}

struct contender {
  const char* who;
  decoder decode;
};

// MB/s of input: best of seven rounds, each at least 0.1 s of CPU.
std::vector<double> speeds(const std::vector<contender>& field, const std::string& input) {
  std::vector<double> best(field.size(), 0.0);
  for (int round = 0; round < 7; ++round) {
    for (std::size_t i = 0; i < field.size(); ++i) {
      int runs = 0;
      const double start = bench_support::cpu_seconds();
      double elapsed = 0;
      do {
        if (!field[i].decode(input)) {
          std::fprintf(stderr, "encoding_field: %s refused a benchmark input\n", field[i].who);
          std::exit(1);
        }
        ++runs;
        elapsed = bench_support::cpu_seconds() - start;
      } while (elapsed < 0.1);
      best[i] = std::max(best[i], static_cast<double>(input.size()) * runs / elapsed / 1e6);
    }
  }
  return best;
}

// Each (bytes, expected UTF-8) decoded alone; counts the results that differ.
std::vector<std::size_t> differences(
    const std::vector<contender>& field,
    const std::vector<std::pair<std::string, std::string>>& cases) {
  std::vector<std::size_t> count(field.size(), 0);
  for (const auto& [bytes, expected] : cases) {
    for (std::size_t i = 0; i < field.size(); ++i) {
      const auto got = field[i].decode(bytes);
      if (!got || *got != expected) ++count[i];
    }
  }
  return count;
}

struct field_row {
  std::string input;
  std::vector<double> mb_per_s;
  std::string correctness;  // "ours / ICU / iconv" differences, or empty
};

std::string join_counts(const std::vector<std::size_t>& counts, std::size_t of) {
  std::string s;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    s += (i ? " / " : "") + std::to_string(counts[i]);
  }
  return s + " of " + std::to_string(of);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string data = std::string(argc > 1 ? argv[1] : AUTHORSIFT_TESTDATA_DIR) + "/encoding/";
  const auto windows_1252 = read_index(data + "index-windows-1252.txt");
  const auto jis0208 = read_index(data + "index-jis0208.txt");
  const auto gb18030 = read_index(data + "index-gb18030.txt");
  const auto gb18030_ranges = read_index(data + "index-gb18030-ranges.txt");
  std::mt19937 random(20260101);
  const auto pick = [&random](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  constexpr std::size_t size = 2'000'000;
  const std::string ascii = "the quick brown fox jumps over the lazy dog 0123456789, ";
  const auto some_ascii = [&](std::string& out) {
    const std::size_t at = pick(ascii.size() - 8);
    out += ascii.substr(at, 1 + pick(6));
  };
  std::vector<field_row> rows;

  // Shift_JIS bytes of a jis0208 pointer (the standard's Shift_JIS encoder).
  const auto sjis_bytes = [](std::uint32_t pointer) {
    const std::uint32_t lead = pointer / 188, trail = pointer % 188;
    std::string b;
    b += static_cast<char>(lead + (lead < 0x1F ? 0x81 : 0xC1));
    b += static_cast<char>(trail + (trail < 0x3F ? 0x40 : 0x41));
    return b;
  };
  std::vector<std::uint32_t> sjis_pointers;  // what the Shift_JIS decoder reads from jis0208
  for (const auto& [pointer, cp] : jis0208) {
    if (pointer < 8272 || pointer > 8835) sjis_pointers.push_back(pointer);
  }
  const auto gb_two_bytes = [](std::uint32_t pointer) {
    const std::uint32_t lead = pointer / 190 + 0x81, trail = pointer % 190;
    std::string b;
    b += static_cast<char>(lead);
    b += static_cast<char>(trail + (trail < 0x3F ? 0x40 : 0x41));
    return b;
  };
  const auto gb_four_bytes = [](std::uint32_t pointer) {
    std::string b;
    b += static_cast<char>(pointer / 12600 + 0x81);
    b += static_cast<char>(pointer % 12600 / 1260 + 0x30);
    b += static_cast<char>(pointer % 1260 / 10 + 0x81);
    b += static_cast<char>(pointer % 10 + 0x30);
    return b;
  };
  // "Index gb18030 ranges code point" below pointer 39420: 7457 is U+E7C7,
  // the others follow the range they fall in.
  const auto gb_range_code_point = [&](std::uint32_t pointer) {
    if (pointer == 7457) return char32_t{0xE7C7};
    const auto at = std::prev(gb18030_ranges.upper_bound(pointer));
    return static_cast<char32_t>(at->second + (pointer - at->first));
  };
  std::vector<std::uint32_t> gb_pointers;
  for (const auto& [pointer, cp] : gb18030) gb_pointers.push_back(pointer);

  const auto trio = [](encoding::encoding e, const char* icu_name, const char* iconv_name) {
    return std::vector<contender>{
        {"authorsift", ours(e)}, {"ICU", icu_ucnv(icu_name)}, {"iconv", glibc_iconv(iconv_name)}};
  };
  const auto u8 = trio(encoding::encoding::utf_8, "UTF-8", "UTF-8");
  const auto w1252 = trio(encoding::encoding::windows_1252, "windows-1252", "WINDOWS-1252");
  const auto shift_jis = trio(encoding::encoding::shift_jis, "Shift_JIS", "SHIFT_JIS");
  const auto gb18030_field = trio(encoding::encoding::gb18030, "GB18030", "GB18030");

  // The speed inputs are made of the characters every decoder maps as the
  // index does, so that each converts all of them.
  const auto agreed = [](const std::vector<contender>& field, const std::string& bytes,
                         const std::string& expected) {
    return std::all_of(field.begin(), field.end(), [&](const contender& c) {
      const auto got = c.decode(bytes);
      return got && *got == expected;
    });
  };
  std::vector<std::uint32_t> sjis_common, gb_common, gb_four_common, latin_common;
  for (const std::uint32_t pointer : sjis_pointers) {
    if (agreed(shift_jis, sjis_bytes(pointer), utf8(jis0208.at(pointer)))) {
      sjis_common.push_back(pointer);
    }
  }
  for (const std::uint32_t pointer : gb_pointers) {
    if (agreed(gb18030_field, gb_two_bytes(pointer), utf8(gb18030.at(pointer)))) {
      gb_common.push_back(pointer);
    }
  }
  for (std::uint32_t pointer = 0; pointer < 39420; ++pointer) {
    if (agreed(gb18030_field, gb_four_bytes(pointer), utf8(gb_range_code_point(pointer)))) {
      gb_four_common.push_back(pointer);
    }
  }
  for (const auto& [pointer, cp] : windows_1252) {
    if (agreed(w1252, std::string(1, static_cast<char>(0x80 + pointer)), utf8(cp))) {
      latin_common.push_back(pointer);
    }
  }

  // UTF-8: the realistic page, and Japanese text.
  std::string page = bench_support::corpus_page();
  if (page.empty()) {
    std::fprintf(stderr, "encoding_field: no corpus page (python3 and the bench kit are needed)\n");
    return 1;
  }
  std::string japanese;
  std::u32string japanese_cps;
  while (japanese.size() < size) {
    if (pick(4) == 0) {
      const std::size_t before = japanese.size();
      some_ascii(japanese);
      for (std::size_t i = before; i < japanese.size(); ++i) japanese_cps += japanese[i];
    } else {
      const char32_t cp = jis0208.at(sjis_common[pick(sjis_common.size())]);
      japanese += utf8(cp);
      japanese_cps += cp;
    }
  }
  std::string utf16;
  for (const char32_t cp : japanese_cps) {
    utf16 += static_cast<char>(cp & 0xFF);
    utf16 += static_cast<char>(cp >> 8);
  }
  std::string latin;
  while (latin.size() < size) {
    if (pick(4) == 0) {
      latin += static_cast<char>(0x80 + latin_common[pick(latin_common.size())]);
    } else {
      some_ascii(latin);
    }
  }
  std::string sjis, gb;
  while (sjis.size() < size) {
    if (pick(4) == 0)
      some_ascii(sjis);
    else
      sjis += sjis_bytes(sjis_common[pick(sjis_common.size())]);
  }
  while (gb.size() < size) {
    if (pick(4) == 0)
      some_ascii(gb);
    else if (pick(50) == 0)
      gb += gb_four_bytes(gb_four_common[pick(gb_four_common.size())]);
    else
      gb += gb_two_bytes(gb_common[pick(gb_common.size())]);
  }

  // The cases of the correctness columns.
  std::vector<std::pair<std::string, std::string>> latin_cases, sjis_cases, gb_cases, utf8_cases;
  for (unsigned b = 0; b < 0x80; ++b) latin_cases.emplace_back(std::string(1, char(b)), utf8(b));
  for (const auto& [pointer, cp] : windows_1252) {
    latin_cases.emplace_back(std::string(1, static_cast<char>(0x80 + pointer)), utf8(cp));
  }
  for (unsigned b = 0; b <= 0x80; ++b) sjis_cases.emplace_back(std::string(1, char(b)), utf8(b));
  for (unsigned b = 0xA1; b <= 0xDF; ++b) {
    sjis_cases.emplace_back(std::string(1, static_cast<char>(b)), utf8(0xFF61 - 0xA1 + b));
  }
  for (const std::uint32_t pointer : sjis_pointers) {
    sjis_cases.emplace_back(sjis_bytes(pointer), utf8(jis0208.at(pointer)));
  }
  for (unsigned b = 0; b < 0x80; ++b) gb_cases.emplace_back(std::string(1, char(b)), utf8(b));
  gb_cases.emplace_back("\x80", utf8(0x20AC));
  for (const auto& [pointer, cp] : gb18030) gb_cases.emplace_back(gb_two_bytes(pointer), utf8(cp));
  for (std::uint32_t pointer = 0; pointer < 39420; ++pointer) {
    gb_cases.emplace_back(gb_four_bytes(pointer), utf8(gb_range_code_point(pointer)));
  }
  // UTF-8: a well-formed sequence decodes to itself; an ill-formed one
  // (overlong, a surrogate, past U+10FFFF) must not come out as it went in.
  const auto utf8_case = [&](std::string bytes) {
    const auto byte = [&](std::size_t i) {
      return static_cast<char32_t>(static_cast<unsigned char>(bytes[i]));
    };
    bool ok = false;
    if (bytes.size() == 2) ok = ((byte(0) & 0x1F) << 6 | (byte(1) & 0x3F)) >= 0x80;
    if (bytes.size() == 3) {
      const char32_t cp = (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
      ok = cp >= 0x800 && !(cp >= 0xD800 && cp <= 0xDFFF);
    }
    if (bytes.size() == 4) {
      const char32_t cp = (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 |
                          (byte(3) & 0x3F);
      ok = cp >= 0x10000 && cp <= 0x10FFFF;
    }
    std::string expected = ok ? bytes : std::string("ill-formed");
    utf8_cases.emplace_back(std::move(bytes), std::move(expected));
  };
  for (unsigned a = 0xC0; a <= 0xDF; ++a) {
    for (unsigned b = 0x80; b <= 0xBF; ++b) utf8_case({char(a), char(b)});
  }
  for (unsigned a = 0xE0; a <= 0xEF; ++a) {
    for (unsigned b = 0x80; b <= 0xBF; ++b) {
      for (unsigned c = 0x80; c <= 0xBF; ++c) utf8_case({char(a), char(b), char(c)});
    }
  }
  for (unsigned a = 0xF0; a <= 0xF7; ++a) {
    for (unsigned b = 0x80; b <= 0xBF; ++b) utf8_case({char(a), char(b), '\x80', '\x80'});
  }

  // For UTF-8, "accepted as it is" is the test: a decoder that refuses, or
  // replaces, an ill-formed sequence passes.
  const auto utf8_differences = [&](const std::vector<contender>& field) {
    std::vector<std::size_t> count(field.size(), 0);
    for (const auto& [bytes, expected] : utf8_cases) {
      for (std::size_t i = 0; i < field.size(); ++i) {
        const auto got = field[i].decode(bytes);
        const bool accepted = got && *got == bytes;
        if (accepted != (expected == bytes)) ++count[i];
      }
    }
    return count;
  };

  const auto run = [&](const std::string& name, const std::string& input,
                       const std::vector<contender>& field, std::string correctness) {
    rows.push_back({name, speeds(field, input), std::move(correctness)});
    std::fprintf(stderr, "encoding_field: %s done\n", name.c_str());
  };

  run("UTF-8, realistic page (" + std::to_string(page.size() / 1000) + " KB)", page, u8,
      join_counts(utf8_differences(u8), utf8_cases.size()));
  run("UTF-8, Japanese text", japanese, u8, "");
  run("UTF-16LE, Japanese text", utf16, trio(encoding::encoding::utf_16le, "UTF-16LE", "UTF-16LE"),
      "");
  run("windows-1252", latin, w1252,
      join_counts(differences(w1252, latin_cases), latin_cases.size()));
  run("Shift_JIS", sjis, shift_jis,
      join_counts(differences(shift_jis, sjis_cases), sjis_cases.size()));
  const auto cp932 = trio(encoding::encoding::shift_jis, "windows-31j", "CP932");
  rows.push_back({"  the same, as windows-31j / CP932",
                  {},
                  join_counts(differences(cp932, sjis_cases), sjis_cases.size())});
  run("GB18030", gb, gb18030_field,
      join_counts(differences(gb18030_field, gb_cases), gb_cases.size()));

  std::printf("%-36s %12s %12s %12s   %s\n", "input (MB/s of input, best of 7)", "authorsift",
              "ICU ucnv", "glibc iconv",
              "sequences decoded otherwise than the standard (ours / ICU / iconv)");
  for (const auto& row : rows) {
    std::printf("%-36s", row.input.c_str());
    for (const double s : row.mb_per_s) std::printf(" %12.0f", s);
    if (row.mb_per_s.empty()) std::printf(" %12s %12s %12s", "", "", "");
    std::printf("   %s\n", row.correctness.empty() ? "" : row.correctness.c_str());
  }
  return 0;
}
