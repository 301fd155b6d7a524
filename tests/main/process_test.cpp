// The process as a whole: standard streams at start-up, broken pipes, a full
// disk and ignored arguments, through the fixture built from the program's
// own start-up, walk and output code.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

struct run_result {
  int status = -1;  // raw wait status
  std::string out;
  std::string err;
};

std::string read_all(int fd) {
  std::string all;
  char buf[65536];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
    all.append(buf, static_cast<std::size_t>(n));
  return all;
}

// Runs the fixture with `arguments`; `arrange_stdout` (in the child) may set
// up descriptor 1 differently, else it is captured. Standard error is
// always captured.
run_result run_fixture(std::vector<std::string> arguments,
                       std::function<void()> arrange_stdout = nullptr,
                       const char* fail_at = nullptr) {
  int out_pipe[2], err_pipe[2];
  EXPECT_EQ(::pipe(out_pipe), 0);
  EXPECT_EQ(::pipe(err_pipe), 0);
  pid_t child = ::fork();
  if (child == 0) {
    ::dup2(err_pipe[1], 2);
    ::dup2(out_pipe[1], 1);
    if (arrange_stdout) arrange_stdout();
    ::close(out_pipe[0]);
    ::close(out_pipe[1]);
    ::close(err_pipe[0]);
    ::close(err_pipe[1]);
    if (fail_at) ::setenv("SCAN_FIXTURE_FAIL_AT", fail_at, 1);
    std::vector<char*> argv{const_cast<char*>(SCAN_FIXTURE)};
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(SCAN_FIXTURE, argv.data());
    ::_exit(127);
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  run_result result;
  result.out = read_all(out_pipe[0]);
  result.err = read_all(err_pipe[0]);
  ::close(out_pipe[0]);
  ::close(err_pipe[0]);
  ::waitpid(child, &result.status, 0);
  return result;
}

const std::string expected_output = [] {
  std::string text;
  for (int n = 2000; n < 2956; n += 100)
    text += "https://github.com/QORB/Ember-net/issues/" + std::to_string(n) + "\n";
  return text + "Done!\n";
}();

bool exited_with(const run_result& r, int code) {
  return WIFEXITED(r.status) && WEXITSTATUS(r.status) == code;
}

TEST(process, complete_run_exits_zero_and_arguments_change_nothing) {
  for (auto arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"--help", "2000", "-"}}) {
    run_result r = run_fixture(arguments);
    EXPECT_TRUE(exited_with(r, 0));
    EXPECT_EQ(r.out, expected_output);
    EXPECT_EQ(r.err, "");
  }
}

TEST(process, failed_fetch_keeps_earlier_lines_and_exits_101) {
  run_result r = run_fixture({}, nullptr, "2301");
  EXPECT_TRUE(exited_with(r, 101));
  EXPECT_EQ(r.out,
            "https://github.com/QORB/Ember-net/issues/2000\n"
            "https://github.com/QORB/Ember-net/issues/2100\n"
            "https://github.com/QORB/Ember-net/issues/2200\n"
            "https://github.com/QORB/Ember-net/issues/2300\n");
  EXPECT_THAT(r.err, HasSubstr("issue 2301): fake fetch failed\n"));
}

TEST(process, unwritable_standard_error_still_exits_101) {
  run_result r = run_fixture(
      {},
      [] {
        int full = ::open("/dev/full", O_WRONLY);
        if (full < 0) ::_exit(126);
        ::dup2(full, 2);
      },
      "2001");
  EXPECT_TRUE(exited_with(r, 101));
  EXPECT_EQ(r.out, "https://github.com/QORB/Ember-net/issues/2000\n");
}

TEST(process, closed_standard_output_goes_to_the_null_device) {
  run_result r = run_fixture({}, [] { ::close(1); });
  EXPECT_TRUE(exited_with(r, 0));
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}

TEST(process, all_standard_streams_closed_still_complete) {
  run_result r = run_fixture({}, [] {
    ::close(0);
    ::close(1);
    ::close(2);
  });
  EXPECT_TRUE(exited_with(r, 0));
}

TEST(process, reader_gone_ends_with_101_not_sigpipe) {
  run_result r = run_fixture({}, [] {
    int p[2];
    if (::pipe(p) != 0) ::_exit(126);
    ::dup2(p[1], 1);
    ::close(p[0]);  // the reader is gone before the first line
    ::close(p[1]);
  });
  EXPECT_FALSE(WIFSIGNALED(r.status));
  EXPECT_TRUE(exited_with(r, 101));
  EXPECT_THAT(r.err, HasSubstr("failed to write to standard output: Broken pipe"));
}

TEST(process, full_disk_ends_with_101) {
  run_result r = run_fixture({}, [] {
    int full = ::open("/dev/full", O_WRONLY);
    if (full < 0) ::_exit(126);
    ::dup2(full, 1);
  });
  EXPECT_TRUE(exited_with(r, 101));
  EXPECT_THAT(r.err, HasSubstr("No space left on device"));
}

}  // namespace
