#pragma once

// The Encoding Standard's index files (index-*.txt): a line is a pointer, a
// code point in hex and a comment; lines starting with '#' are comments.
// Read by the encoding tests and by the benchmarks that hold other decoders
// against the indexes.

#include <cstdint>
#include <map>
#include <sstream>
#include <string>

namespace encoding_index {

// pointer -> code point, from the text of an index file.
inline std::map<std::uint32_t, char32_t> parse(const std::string& text) {
  std::map<std::uint32_t, char32_t> entries;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::uint32_t pointer = 0;
    std::string code_point;
    if (fields >> pointer >> code_point)
      entries[pointer] = static_cast<char32_t>(std::stoul(code_point, nullptr, 16));
  }
  return entries;
}

}  // namespace encoding_index
