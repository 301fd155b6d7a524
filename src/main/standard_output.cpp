#include "main/standard_output.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace authorsift {

std::expected<void, std::string> standard_output::write_line(std::string_view line) {
  // One write per line, so the line reaches the system whole as soon as it
  // is complete; gathered from the line and its line feed in place, so that
  // writing needs no memory.
  static constexpr char line_feed = '\n';
  iovec pieces[2] = {{const_cast<char*>(line.data()), line.size()},
                     {const_cast<char*>(&line_feed), 1}};
  std::size_t first = 0;
  while (first < 2) {
    const ssize_t n = ::writev(descriptor_, pieces + first, static_cast<int>(2 - first));
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(std::string("failed to write to standard output: ") +
                             std::strerror(errno));
    }
    // Past what was written: whole pieces, then into the next one.
    auto left = static_cast<std::size_t>(n);
    while (first < 2 && left >= pieces[first].iov_len) left -= pieces[first++].iov_len;
    if (first < 2) {
      pieces[first].iov_base = static_cast<char*>(pieces[first].iov_base) + left;
      pieces[first].iov_len -= left;
    }
  }
  return {};
}

void prepare_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open() returns the lowest free descriptor, which is this one: the
    // lower ones are open by now.
    int opened = ::open("/dev/null", O_RDWR);
    if (opened != fd) std::abort();
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  if (::sigaction(SIGPIPE, &ignore, nullptr) != 0) std::abort();
}

}  // namespace authorsift
