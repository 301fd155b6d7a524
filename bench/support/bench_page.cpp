/*
 * Produces the page the benchmarks measure by running the kit's issue_pages.py under python3 into
 * a unique temporary file, reading that file back and deleting it. read_file and a process
 * CPU-time clock complete the helpers.
 */
#include "bench_page.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

extern char** environ;

namespace bench_support {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string corpus_page() {
  // mkstemp overwrites the XXXXXX in place, so the name must live in a writable array.
  char path[] = "/tmp/authorsift-bench-page-XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0) return {};
  ::close(fd);
  std::string script = std::string(AUTHORSIFT_BENCH_KIT_DIR) + "/issue_pages.py";
  std::string python = "python3", one = "--one", file = path;
  std::vector<char*> argv = {python.data(), script.data(), one.data(), file.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The script's standard output goes to /dev/null; only the file it writes is kept.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int status = 0;
  // The page counts as made only if the spawn and the wait succeed and the child exits normally
  // with status 0; anything else yields an empty page.
  const bool made = posix_spawnp(&pid, "python3", &actions, nullptr, argv.data(), environ) == 0 &&
                    ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
                    WEXITSTATUS(status) == 0;
  posix_spawn_file_actions_destroy(&actions);
  std::string page = made ? read_file(path) : std::string();
  std::remove(path);
  return page;
}

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace bench_support
