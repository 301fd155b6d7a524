// gcov writes its counters as the process exits, and that write allocates:
// under the torture's failing allocator (tests/torture/fail_alloc.cpp) it
// finds no memory, crashes, and the run's counters are lost; a process that
// ends by _exit writes none at all. A coverage build (AUTHORSIFT_COVERAGE)
// therefore writes them itself, as its last act, with the failing allocator
// stood down; any other build does nothing here.
#pragma once

#ifdef AUTHORSIFT_COVERAGE
extern "C" {
void __gcov_dump(void);
// Defined only when the failing allocator is preloaded.
__attribute__((weak)) void fail_alloc_disarm(void);
}
#endif

namespace authorsift {

// Written once: gcov's own write at exit then finds them written.
inline void write_coverage_counters() {
#ifdef AUTHORSIFT_COVERAGE
  if (fail_alloc_disarm != nullptr) fail_alloc_disarm();
  __gcov_dump();
#endif
}

}  // namespace authorsift
