#include "tool_io.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

namespace tools {

std::optional<std::string> read_input(std::string_view tool, const std::string& path) {
  std::ostringstream buffer;
  if (path == "-") {
    buffer << std::cin.rdbuf();
    if (std::cin.bad()) {
      std::cerr << tool << ": cannot read standard input\n";
      return std::nullopt;
    }
    return std::move(buffer).str();
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << tool << ": cannot open " << path << "\n";
    return std::nullopt;
  }
  buffer << in.rdbuf();
  if (in.bad()) {
    std::cerr << tool << ": cannot read " << path << "\n";
    return std::nullopt;
  }
  return std::move(buffer).str();
}

other_argument take_other_argument(std::string_view arg, std::string& path) {
  if (arg == "--help" || arg == "-h") return other_argument::help;
  if (!arg.empty() && arg[0] == '-' && arg != "-") return other_argument::wrong;
  if (!path.empty()) return other_argument::wrong;
  path = arg;
  return other_argument::file;
}

bool write_output(std::string_view tool, std::string_view out) {
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
    std::cerr << tool << ": write failed\n";
    return false;
  }
  return true;
}

}  // namespace tools
