// How many descriptors and threads this process has now, for the tests that
// check a fetch leaves none behind.
#pragma once

#include <dirent.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace test_support {

inline std::size_t count_entries(const char* folder) {
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder), ::closedir);
  if (!dir) return 0;
  std::size_t n = 0;
  while (const dirent* e = ::readdir(dir.get())) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) ++n;
  }
  return n;
}

inline std::size_t open_descriptors() {
  // The directory stream itself holds one descriptor while it is read.
  return count_entries("/proc/self/fd") - 1;
}

inline std::size_t threads() {
  // A joined thread can still be listed for a moment: pthread_join returns
  // once the kernel has cleared the thread's id, which it does while the
  // thread exits, before it removes the task. By then the task carries
  // PF_EXITING (the ninth field of its stat) and runs no code of ours; a
  // thread that was not joined is counted until it has really ended.
  constexpr unsigned long pf_exiting = 0x4;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir("/proc/self/task"), ::closedir);
  if (!dir) return 0;
  std::size_t n = 0;
  while (const dirent* e = ::readdir(dir.get())) {
    if (e->d_name[0] == '.') continue;
    std::ifstream stat(std::string("/proc/self/task/") + e->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;  // gone since the listing
    // The name in parentheses may hold spaces; the fields after it do not.
    std::istringstream fields(line.substr(line.rfind(')') + 1));
    std::string state, ppid, pgrp, session, tty, tpgid;
    unsigned long flags = 0;
    if (fields >> state >> ppid >> pgrp >> session >> tty >> tpgid >> flags &&
        (flags & pf_exiting) != 0)
      continue;
    ++n;
  }
  return n;
}

}  // namespace test_support
