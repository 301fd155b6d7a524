#pragma once

// Helpers shared by the encoding tests: reading the standard's data files
// (which must be present: a missing file fails the test, it never passes),
// and spelling byte strings and expected text compactly.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "encoding_index.h"
#include "show_bytes.h"

namespace encoding_test {

inline std::filesystem::path data_dir() {
  return std::filesystem::path(AUTHORSIFT_TESTDATA_DIR) / "encoding";
}

// Reads a whole file from the data folder; ADD_FAILURE and empty when absent.
inline std::string read_data_file(std::string const& name) {
  std::filesystem::path const path = data_dir() / name;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "Encoding Standard data file missing: " << path
                  << " (tests/data/README.md says what belongs there)";
    return {};
  }
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// An index file: pointer -> code point.
inline std::map<std::uint32_t, char32_t> read_index(std::string const& stem) {
  std::map<std::uint32_t, char32_t> entries =
      encoding_index::parse(read_data_file("index-" + stem + ".txt"));
  if (entries.empty()) ADD_FAILURE() << "index " << stem << " has no entries";
  return entries;
}

inline std::string utf8(std::u32string_view code_points) {
  std::string out;
  for (char32_t cp : code_points) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// "E3 81 82" -> the three bytes.
inline std::string hex_bytes(std::string_view hex) {
  std::string out;
  std::istringstream in{std::string(hex)};
  std::string byte;
  while (in >> byte) out += static_cast<char>(std::stoul(byte, nullptr, 16));
  return out;
}

using test_support::show_bytes;

}  // namespace encoding_test
