// Standard output, line-buffered: every line reaches the operating system as
// one write as soon as it is complete, and every failed write is an error.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace authorsift {

class standard_output {
 public:
  explicit standard_output(int descriptor = 1) : descriptor_(descriptor) {}
  // Writes `line` and a line feed. On failure (EPIPE, ENOSPC, ...) the
  // error's description.
  std::expected<void, std::string> write_line(std::string_view line);

 private:
  int descriptor_;
};

// Process start-up: each of the descriptors 0, 1 and 2 that is not open is
// opened on /dev/null (abort() if that fails, before any output), and
// SIGPIPE is ignored so that a vanished reader shows up as a write error.
void prepare_standard_streams();

}  // namespace authorsift
