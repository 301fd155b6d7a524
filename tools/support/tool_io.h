// What the developer tools share: reading their input file and writing
// their output, each failure said on standard error in the tool's name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tools {

// The bytes of `path` ("-": standard input), or none after saying why they
// could not be read, in the system's words.
std::optional<std::string> read_input(std::string_view tool, const std::string& path);

// Whether `arg` asks for the usage: "--help" or "-h".
bool is_help(std::string_view arg);

// Says the tool's usage `text`: asked for (--help), on standard output with
// status 0; after a wrong command line, on standard error with status 2.
int usage(std::string_view text, bool asked);

// An argument that is none of the tool's own options: "--help" or "-h",
// the one FILE (taken into `path`), or a mistake (an unknown option, a
// second FILE).
enum class other_argument { help, file, wrong };
other_argument take_other_argument(std::string_view arg, std::string& path);

// Writes `out` to standard output; false, after saying so, when that fails.
bool write_output(std::string_view tool, std::string_view out);

}  // namespace tools
