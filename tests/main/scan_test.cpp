// The walk itself, in process, with fake steps and standard output on a
// temporary file.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "main/scan.h"

namespace authorsift {
namespace {

using ::testing::HasSubstr;

struct recording_steps final : scan_steps {
  std::vector<std::string> requested;
  std::set<std::int32_t> findings;
  std::int32_t fail_fetch_at = -1;
  int in_flight = 0;
  bool overlapped = false;

  std::expected<std::string, step_error> fetch(std::string_view address) override {
    overlapped |= in_flight++ != 0;
    requested.emplace_back(address);
    --in_flight;
    if (address == issue_page_address(fail_fetch_at))
      return std::unexpected("error sending request for url (" + std::string(address) +
                             "): tcp connect error: Connection refused");
    return "<p>page</p>";
  }
  std::expected<void, step_error> judge(std::int32_t n, std::string,
                                        standard_output& out) override {
    if (!findings.contains(n)) return {};
    return out.write_line(issue_page_address(n));
  }
};

// Standard output on an anonymous file whose contents the test reads back.
class captured_output {
 public:
  captured_output() : fd_(::memfd_create("stdout", 0)), out_(fd_) {}
  ~captured_output() { ::close(fd_); }
  standard_output& out() { return out_; }
  std::string text() const {
    std::string all(static_cast<std::size_t>(::lseek(fd_, 0, SEEK_END)), '\0');
    EXPECT_EQ(::pread(fd_, all.data(), all.size(), 0), static_cast<ssize_t>(all.size()));
    return all;
  }

 private:
  int fd_;
  standard_output out_;
};

TEST(issue_page_address, is_the_prefix_and_the_plain_decimal_number) {
  EXPECT_EQ(issue_page_address(2000), "https://github.com/QORB/Ember-net/issues/2000");
  EXPECT_EQ(issue_page_address(2955), "https://github.com/QORB/Ember-net/issues/2955");
}

TEST(run_scan, requests_the_956_addresses_in_ascending_order_then_writes_done) {
  recording_steps steps;
  steps.findings = {2000, 2417, 2955};
  captured_output captured;
  ASSERT_TRUE(run_scan(steps, captured.out()));

  ASSERT_EQ(steps.requested.size(), 956u);
  for (std::size_t i = 0; i < steps.requested.size(); ++i)
    ASSERT_EQ(steps.requested[i], issue_page_address(static_cast<std::int32_t>(2000 + i)));
  EXPECT_THAT(steps.requested.front(), ::testing::EndsWith("/issues/2000"));
  EXPECT_THAT(steps.requested.back(), ::testing::EndsWith("/issues/2955"));
  EXPECT_FALSE(steps.overlapped);
  EXPECT_EQ(captured.text(),
            "https://github.com/QORB/Ember-net/issues/2000\n"
            "https://github.com/QORB/Ember-net/issues/2417\n"
            "https://github.com/QORB/Ember-net/issues/2955\n"
            "Done!\n");
}

TEST(run_scan, without_findings_writes_only_done) {
  recording_steps steps;
  captured_output captured;
  ASSERT_TRUE(run_scan(steps, captured.out()));
  EXPECT_EQ(captured.text(), "Done!\n");
}

TEST(run_scan, a_failed_fetch_ends_the_walk_keeping_earlier_lines) {
  recording_steps steps;
  steps.findings = {2001, 2003, 2004};
  steps.fail_fetch_at = 2003;
  captured_output captured;
  auto scanned = run_scan(steps, captured.out());
  ASSERT_FALSE(scanned);

  EXPECT_EQ(steps.requested.size(), 4u);  // 2000..2003, nothing after
  EXPECT_EQ(captured.text(), "https://github.com/QORB/Ember-net/issues/2001\n");
  const std::string diagnostic = describe(scanned.error());
  EXPECT_THAT(diagnostic, HasSubstr("src/main/scan.cpp:"));
  EXPECT_THAT(diagnostic, HasSubstr("fetching the issue page of issue 2003"));
  EXPECT_THAT(diagnostic, HasSubstr("error sending request for url "
                                    "(https://github.com/QORB/Ember-net/issues/2003): "
                                    "tcp connect error: Connection refused"));
}

TEST(run_scan, a_failed_judgement_ends_the_walk) {
  struct failing_judgement final : scan_steps {
    std::expected<std::string, step_error> fetch(std::string_view) override { return ""; }
    std::expected<void, step_error> judge(std::int32_t n, std::string, standard_output&) override {
      if (n == 2010) return std::unexpected("page text of 4294967296 bytes is too long");
      return {};
    }
  } steps;
  captured_output captured;
  auto scanned = run_scan(steps, captured.out());
  ASSERT_FALSE(scanned);
  EXPECT_EQ(captured.text(), "");
  EXPECT_THAT(describe(scanned.error()),
              HasSubstr("judging the issue page of issue 2010): page text of"));
}

TEST(run_scan, a_failed_closing_line_ends_the_walk_naming_no_issue) {
  recording_steps steps;  // no findings: "Done!" is the only line
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  standard_output out(full);
  auto scanned = run_scan(steps, out);
  ::close(full);
  ASSERT_FALSE(scanned);
  EXPECT_EQ(steps.requested.size(), 956u);
  const std::string diagnostic = describe(scanned.error());
  EXPECT_THAT(diagnostic, HasSubstr("(writing the closing line): failed to write to standard "
                                    "output: No space left on device"));
  EXPECT_THAT(diagnostic, ::testing::Not(HasSubstr("issue 2")));
}

// A signal that interrupts the write of a line after part of it went out
// makes the write return short (twice here, the line being far larger than
// the socket's buffer): the rest is written from where it stopped, so the
// reader gets the line once and whole.
TEST(standard_output, a_line_interrupted_midway_arrives_whole) {
  using namespace std::chrono_literals;
  int ends[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  const int small = 4096;
  ASSERT_EQ(::setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
  struct sigaction interrupt {
  }, usual{};
  interrupt.sa_handler = [](int) {};
  sigemptyset(&interrupt.sa_mask);  // and no SA_RESTART: the write returns
  ASSERT_EQ(::sigaction(SIGUSR1, &interrupt, &usual), 0);

  std::string line;
  for (int i = 0; line.size() < (1u << 20); ++i) line += std::to_string(i) + ' ';
  std::expected<void, std::string> written;
  std::thread writer([&] {
    standard_output out(ends[0]);
    written = out.write_line(line);
  });
  for (int i = 0; i < 2; ++i) {
    std::this_thread::sleep_for(100ms);
    ::pthread_kill(writer.native_handle(), SIGUSR1);
  }
  std::string received;
  char chunk[65536];
  while (received.size() < line.size() + 1) {
    const ssize_t n = ::read(ends[1], chunk, sizeof chunk);
    if (n <= 0) break;
    received.append(chunk, static_cast<std::size_t>(n));
  }
  writer.join();
  ::sigaction(SIGUSR1, &usual, nullptr);
  ::close(ends[0]);
  ::close(ends[1]);
  EXPECT_TRUE(written) << written.error();
  EXPECT_EQ(received.size(), line.size() + 1);
  EXPECT_TRUE(received == line + "\n");
}

}  // namespace
}  // namespace authorsift
