/*
 * Implements the tools' file and standard-stream handling and their argument checks. read_input
 * opens the path, or uses standard input for "-", and read_all gathers every byte. Any failure is
 * reported on standard error with the tool's name and strerror's words. usage and
 * take_other_argument give each tool the same help and mistake handling, and write_output writes
 * the result and flushes it so a failed write is noticed.
 */
#include "tool_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>

namespace tools {

namespace {

// Lets unique_ptr close a file that read_input opened on every return path. Standard input never
// gets one, so it is not closed.
struct file_closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// "TOOL: cannot read WHAT: the system's reason".
void say_failure(std::string_view tool, std::string_view doing, std::string_view what, int error) {
  std::cerr << tool << ": cannot " << doing << ' ' << what << ": " << std::strerror(error) << "\n";
}

// The whole of `in`, or none after saying why not.
std::optional<std::string> read_all(std::string_view tool, std::FILE* in, std::string_view what) {
  std::string bytes;
  char block[1 << 16];
  for (;;) {
    // Reads in 64 KiB blocks; a short read means end of file or an error, and ferror below tells
    // the two apart.
    const std::size_t n = std::fread(block, 1, sizeof block, in);
    bytes.append(block, n);
    if (n < sizeof block) break;
  }
  if (std::ferror(in) != 0) {
    say_failure(tool, "read", what, errno);
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

std::optional<std::string> read_input(std::string_view tool, const std::string& path) {
  if (path == "-") return read_all(tool, stdin, "standard input");
  const std::unique_ptr<std::FILE, file_closer> in(std::fopen(path.c_str(), "rb"));
  if (!in) {
    say_failure(tool, "open", path, errno);
    return std::nullopt;
  }
  return read_all(tool, in.get(), path);
}

bool is_help(std::string_view arg) { return arg == "--help" || arg == "-h"; }

int usage(std::string_view text, bool asked) {
  (asked ? std::cout : std::cerr) << text;
  // Status 0 when help was asked for, 2 after a mistake.
  return asked ? 0 : 2;
}

other_argument take_other_argument(std::string_view arg, std::string& path) {
  if (is_help(arg)) return other_argument::help;
  // A lone "-" is allowed, since it names standard input; any other argument starting with '-' is
  // an unknown option.
  if (!arg.empty() && arg[0] == '-' && arg != "-") return other_argument::wrong;
  // A second FILE is refused rather than replacing the first.
  if (!path.empty()) return other_argument::wrong;
  path = arg;
  return other_argument::file;
}

bool write_output(std::string_view tool, std::string_view out) {
  // The flush forces buffered bytes out now, so a full disk shows up as a failure here and not
  // later at exit.
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
    std::cerr << tool << ": write failed: " << std::strerror(errno) << "\n";
    return false;
  }
  return true;
}

}  // namespace tools
