// The page the benchmarks measure (the bench kit's realistic issue page), and
// the clock the side-by-side programs time with.
#pragma once

#include <string>

namespace bench_support {

// The whole file at `path`; empty when it cannot be read.
std::string read_file(const std::string& path);

// One realistic issue page (about 300 KB, one matching link) from the
// kit's `issue_pages.py --one`, run without a shell into a private temporary
// file that is removed again. Empty when python3 or the kit is missing.
std::string corpus_page();

// CPU time of this process, in seconds (CLOCK_PROCESS_CPUTIME_ID).
double cpu_seconds();

}  // namespace bench_support
