// A preloaded allocator that fails on demand, for the torture runs
// (scripts/torture) and for tests that run the real binary short of memory.
//
//   LD_PRELOAD=build/tests/torture/libfail_alloc.so build/authorsift
//
// Every call of malloc, calloc, realloc, reallocarray, posix_memalign,
// aligned_alloc, memalign, valloc and pvalloc counts as one allocation, and
// so does every operator new and new[] (plain, aligned, nothrow), which go
// through them. The environment says which of them fail:
//
//   FAIL_ALLOC_AT=N          the N-th allocation (1-based) fails ...
//   FAIL_ALLOC_MODE=once     ... and only it (the default), or
//   FAIL_ALLOC_MODE=from     ... and every one after it too
//   FAIL_ALLOC_MIN_SIZE=B    only allocations of at least B bytes count and fail
//   FAIL_ALLOC_COUNT_FILE=F  at exit, the number of allocations is written to F
//   FAIL_ALLOC_THREAD_FILE=F at exit, the numbers of the allocations made on
//                            threads other than the first go to F, one a line
//   FAIL_ALLOC_TRACE=1       the failed allocation's backtrace goes to standard error
//   FAIL_THREAD_AT=N         the N-th pthread_create fails with EAGAIN (N = 1, 2, ...)
//
// A failed allocation returns NULL with errno ENOMEM, as the C library does
// when memory runs out; operator new then throws std::bad_alloc (or returns
// NULL for the nothrow forms). The real allocator is the next one in the
// lookup order, so the C library's, or a sanitizer runtime's when the program
// is linked with one dynamically (gcc's -fsanitize=leak).
//
// Linked into a test program instead (the object library fail_alloc_hook),
// the same allocator is armed from the test itself through fail_alloc.h.
//
// Nothing here allocates: counting is one atomic add, and the environment is
// read once, at the first call, with a static buffer serving dlsym's own
// allocations while the real functions are looked up.
#include <dlfcn.h>
#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

#include "fail_alloc.h"

namespace {

using malloc_fn = void* (*)(std::size_t);
using calloc_fn = void* (*)(std::size_t, std::size_t);
using realloc_fn = void* (*)(void*, std::size_t);
using reallocarray_fn = void* (*)(void*, std::size_t, std::size_t);
using free_fn = void (*)(void*);
using posix_memalign_fn = int (*)(void**, std::size_t, std::size_t);
using aligned_alloc_fn = void* (*)(std::size_t, std::size_t);
using valloc_fn = void* (*)(std::size_t);
using pthread_create_fn = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
using pthread_getattr_np_fn = int (*)(pthread_t, pthread_attr_t*);

struct real_functions {
  malloc_fn malloc = nullptr;
  calloc_fn calloc = nullptr;
  realloc_fn realloc = nullptr;
  reallocarray_fn reallocarray = nullptr;
  free_fn free = nullptr;
  posix_memalign_fn posix_memalign = nullptr;
  aligned_alloc_fn aligned_alloc = nullptr;
  aligned_alloc_fn memalign = nullptr;
  valloc_fn valloc = nullptr;
  valloc_fn pvalloc = nullptr;
  pthread_create_fn pthread_create = nullptr;
  pthread_getattr_np_fn pthread_getattr_np = nullptr;
};
real_functions real;

// dlsym may allocate while the real functions are being looked up; those few
// bytes come from here and are never freed to the real allocator.
alignas(std::max_align_t) char bootstrap_heap[16384];
std::size_t bootstrap_used = 0;
bool in_bootstrap(const void* p) {
  return p >= bootstrap_heap && p < bootstrap_heap + sizeof bootstrap_heap;
}
void* bootstrap_allocate(std::size_t n) {
  const std::size_t step = alignof(std::max_align_t);
  n = (n + step - 1) / step * step;
  if (bootstrap_used + n > sizeof bootstrap_heap) return nullptr;
  void* p = bootstrap_heap + bootstrap_used;
  bootstrap_used += n;
  return p;  // static storage: already zero, as calloc's must be
}

enum class fail_mode { once, from };

// Atomic: a test arms them while threads of its own (a server) allocate.
struct settings {
  std::atomic<std::uint64_t> fail_at{0};  // 0: none fails
  std::atomic<fail_mode> mode{fail_mode::once};
  std::atomic<std::size_t> min_size{0};
  std::atomic<std::uint64_t> thread_fail_at{0};
  bool trace = false;
  char count_file[4096] = {};
  char thread_file[4096] = {};
};
settings config;

std::atomic<std::uint64_t> allocations{0};
// Blocks handed out and not yet freed, for the in-process leak checks.
std::atomic<std::int64_t> live_blocks{0};
void* counted(void* p) {
  if (p != nullptr) live_blocks.fetch_add(1, std::memory_order_relaxed);
  return p;
}
std::atomic<std::uint64_t> thread_creations{0};
std::atomic<int> state{0};  // 0 not started, 1 starting, 2 ready
thread_local bool in_trace = false;
thread_local bool exempt = false;  // a test's own server thread

std::uint64_t parse_number(const char* text) {
  if (text == nullptr) return 0;
  std::uint64_t n = 0;
  for (; *text >= '0' && *text <= '9'; ++text) n = n * 10 + static_cast<std::uint64_t>(*text - '0');
  return n;
}

void read_settings() {
  // getenv does not allocate.
  config.fail_at = parse_number(getenv("FAIL_ALLOC_AT"));
  const char* mode = getenv("FAIL_ALLOC_MODE");
  config.mode = mode != nullptr && strcmp(mode, "from") == 0 ? fail_mode::from : fail_mode::once;
  config.min_size = parse_number(getenv("FAIL_ALLOC_MIN_SIZE"));
  config.thread_fail_at = parse_number(getenv("FAIL_THREAD_AT"));
  const char* trace = getenv("FAIL_ALLOC_TRACE");
  config.trace = trace != nullptr && trace[0] == '1';
  if (const char* file = getenv("FAIL_ALLOC_COUNT_FILE")) {
    strncpy(config.count_file, file, sizeof config.count_file - 1);
  }
  if (const char* file = getenv("FAIL_ALLOC_THREAD_FILE")) {
    strncpy(config.thread_file, file, sizeof config.thread_file - 1);
  }
}

// The numbers of allocations made off the first thread (a resolver's, say),
// for FAIL_ALLOC_THREAD_FILE; those past the room are not kept.
std::uint64_t off_first_thread[1 << 16];
std::atomic<std::size_t> off_first_thread_count{0};
void note_thread_of(std::uint64_t nth) {
  if (config.thread_file[0] == '\0' || ::gettid() == ::getpid()) return;
  const std::size_t i = off_first_thread_count.fetch_add(1, std::memory_order_relaxed);
  if (i < sizeof off_first_thread / sizeof off_first_thread[0]) off_first_thread[i] = nth;
}

template <class F>
void look_up(F& slot, const char* name) {
  slot = reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void start() {
  int expected = 0;
  if (state.compare_exchange_strong(expected, 1)) {
    look_up(real.malloc, "malloc");
    look_up(real.calloc, "calloc");
    look_up(real.realloc, "realloc");
    look_up(real.reallocarray, "reallocarray");
    look_up(real.free, "free");
    look_up(real.posix_memalign, "posix_memalign");
    look_up(real.aligned_alloc, "aligned_alloc");
    look_up(real.memalign, "memalign");
    look_up(real.valloc, "valloc");
    look_up(real.pvalloc, "pvalloc");
    look_up(real.pthread_create, "pthread_create");
    look_up(real.pthread_getattr_np, "pthread_getattr_np");
    read_settings();
    state.store(2);
    return;
  }
  // Another thread is starting; the process has just begun, so this is brief.
  while (state.load() != 2) {
  }
}

// True while the real functions are being looked up: dlsym's own requests
// are served from the bootstrap heap.
bool starting() { return state.load(std::memory_order_acquire) == 1; }
void ensure_started() {
  if (state.load(std::memory_order_acquire) != 2) start();
}

void write_all(int fd, const char* text, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, text, n);
    if (w <= 0) return;
    text += w;
    n -= static_cast<std::size_t>(w);
  }
}

void trace_failure(std::uint64_t nth, std::size_t size) {
  if (!config.trace || in_trace) return;
  in_trace = true;
  char line[96];
  char digits[24];
  std::size_t len = 0;
  auto put = [&](const char* s) {
    for (; *s != '\0' && len < sizeof line - 1; ++s) line[len++] = *s;
  };
  auto put_number = [&](std::uint64_t v) {
    std::size_t d = 0;
    do {
      digits[d++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0);
    while (d > 0 && len < sizeof line - 1) line[len++] = digits[--d];
  };
  put("fail_alloc: allocation ");
  put_number(nth);
  put(" of ");
  put_number(size);
  put(" bytes fails here:\n");
  write_all(2, line, len);
  void* frames[64];
  const int depth = backtrace(frames, 64);
  backtrace_symbols_fd(frames, depth, 2);
  in_trace = false;
}

// Counts one allocation of `size` bytes; true when it is to fail.
bool should_fail(std::size_t size) {
  if (in_trace || exempt) return false;
  if (size < config.min_size) return false;
  const std::uint64_t nth = allocations.fetch_add(1, std::memory_order_relaxed) + 1;
  note_thread_of(nth);
  const std::uint64_t at = config.fail_at.load(std::memory_order_relaxed);
  if (at == 0) return false;
  const bool fail =
      config.mode.load(std::memory_order_relaxed) == fail_mode::once ? nth == at : nth >= at;
  if (fail) {
    if (nth == at) trace_failure(nth, size);
    errno = ENOMEM;
  }
  return fail;
}

void write_number_line(int fd, std::uint64_t v) {
  char digits[24];
  std::size_t d = 0;
  do {
    digits[d++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  char text[26];
  std::size_t len = 0;
  while (d > 0) text[len++] = digits[--d];
  text[len++] = '\n';
  write_all(fd, text, len);
}

__attribute__((destructor)) void write_count() {
  if (config.count_file[0] != '\0') {
    const int fd = ::open(config.count_file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
      write_number_line(fd, allocations.load());
      ::close(fd);
    }
  }
  if (config.thread_file[0] != '\0') {
    const int fd = ::open(config.thread_file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
      const std::size_t kept = std::min(off_first_thread_count.load(),
                                        sizeof off_first_thread / sizeof off_first_thread[0]);
      for (std::size_t i = 0; i < kept; ++i) write_number_line(fd, off_first_thread[i]);
      ::close(fd);
    }
  }
}

__attribute__((constructor)) void warm_up() {
  ensure_started();
  // A sanitizer runtime set up from the program's preinit array allocates,
  // and so starts us, before the environment can be read: read it again now.
  read_settings();
  // backtrace() loads the unwinder on its first call, which allocates:
  // done here, so that a trace at the failure allocates nothing.
  if (config.trace) {
    in_trace = true;
    void* frames[2];
    backtrace(frames, 2);
    in_trace = false;
  }
}

void* allocate_aligned(std::size_t alignment, std::size_t size) {
  void* p = nullptr;
  if (should_fail(size)) return nullptr;
  if (real.posix_memalign(&p, alignment < sizeof(void*) ? sizeof(void*) : alignment, size) != 0) {
    return nullptr;
  }
  return counted(p);
}

void* new_block(std::size_t size) {
  for (;;) {
    if (void* p = malloc(size == 0 ? 1 : size)) return p;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void* new_aligned_block(std::size_t size, std::align_val_t alignment) {
  for (;;) {
    if (void* p = allocate_aligned(static_cast<std::size_t>(alignment), size == 0 ? 1 : size))
      return p;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) {
  if (starting()) return bootstrap_allocate(size);
  ensure_started();
  if (should_fail(size)) return nullptr;
  return counted(real.malloc(size));
}

void* calloc(std::size_t count, std::size_t size) {
  if (starting()) {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    return bootstrap_allocate(count * size);
  }
  ensure_started();
  const std::size_t bytes = size != 0 && count > SIZE_MAX / size ? SIZE_MAX : count * size;
  if (should_fail(bytes)) return nullptr;
  return counted(real.calloc(count, size));
}

void* realloc(void* p, std::size_t size) {
  if (starting() || in_bootstrap(p)) {
    void* fresh = starting() ? bootstrap_allocate(size) : malloc(size);
    if (fresh != nullptr && p != nullptr) {
      const std::size_t room =
          static_cast<std::size_t>(bootstrap_heap + sizeof bootstrap_heap - static_cast<char*>(p));
      memcpy(fresh, p, size < room ? size : room);
    }
    return fresh;
  }
  ensure_started();
  // realloc(p, 0) frees: not an allocation.
  if (p != nullptr && size == 0) {
    live_blocks.fetch_sub(1, std::memory_order_relaxed);
    return real.realloc(p, size);
  }
  if (should_fail(size)) return nullptr;
  void* moved = real.realloc(p, size);
  return p == nullptr ? counted(moved) : moved;
}

void* reallocarray(void* p, std::size_t count, std::size_t size) {
  if (starting() || in_bootstrap(p)) {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    return realloc(p, count * size);
  }
  ensure_started();
  const std::size_t bytes = size != 0 && count > SIZE_MAX / size ? SIZE_MAX : count * size;
  if (should_fail(bytes)) return nullptr;
  void* moved = real.reallocarray(p, count, size);
  return p == nullptr ? counted(moved) : moved;
}

void free(void* p) {
  if (p == nullptr || in_bootstrap(p) || starting()) return;
  ensure_started();
  live_blocks.fetch_sub(1, std::memory_order_relaxed);
  real.free(p);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  if (starting()) {
    *out = alignment <= alignof(std::max_align_t) ? bootstrap_allocate(size) : nullptr;
    return *out != nullptr ? 0 : ENOMEM;
  }
  ensure_started();
  if (should_fail(size)) return ENOMEM;
  const int rc = real.posix_memalign(out, alignment, size);
  if (rc == 0) counted(*out);
  return rc;
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
  if (starting())
    return alignment <= alignof(std::max_align_t) ? bootstrap_allocate(size) : nullptr;
  ensure_started();
  if (should_fail(size)) return nullptr;
  return counted(real.aligned_alloc(alignment, size));
}

void* memalign(std::size_t alignment, std::size_t size) {
  if (starting())
    return alignment <= alignof(std::max_align_t) ? bootstrap_allocate(size) : nullptr;
  ensure_started();
  if (should_fail(size)) return nullptr;
  return counted(real.memalign(alignment, size));
}

void* valloc(std::size_t size) {
  if (starting()) return nullptr;
  ensure_started();
  if (should_fail(size)) return nullptr;
  return counted(real.valloc(size));
}

void* pvalloc(std::size_t size) {
  if (starting()) return nullptr;
  ensure_started();
  if (should_fail(size)) return nullptr;
  return counted(real.pvalloc(size));
}

// A sanitizer runtime asks each new thread for its attributes (its stack)
// and stops the process with a failed CHECK when that allocation fails: its
// own bookkeeping, not the program's, so neither counted nor failed.
int pthread_getattr_np(pthread_t thread, pthread_attr_t* attributes) {
  ensure_started();
  const bool was_exempt = exempt;
  exempt = true;
  const int r = real.pthread_getattr_np(thread, attributes);
  exempt = was_exempt;
  return r;
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*run)(void*),
                   void* argument) {
  ensure_started();
  const std::uint64_t nth = thread_creations.fetch_add(1) + 1;
  if (config.thread_fail_at != 0 && nth == config.thread_fail_at) return EAGAIN;
  return real.pthread_create(thread, attributes, run, argument);
}

// The in-process controls of fail_alloc.h.
std::int64_t fail_alloc_live_blocks(void) {
  ensure_started();
  return live_blocks.load();
}

std::uint64_t fail_alloc_count(void) {
  ensure_started();
  return allocations.load();
}

void fail_alloc_arm(std::uint64_t nth_from_now, int from_on, std::size_t min_size) {
  ensure_started();
  config.fail_at = 0;
  config.mode = from_on != 0 ? fail_mode::from : fail_mode::once;
  config.min_size = min_size;
  config.fail_at = nth_from_now == 0 ? 0 : allocations.load() + nth_from_now;
}

void fail_alloc_disarm(void) {
  ensure_started();
  config.fail_at = 0;
  config.min_size = 0;
}

void fail_alloc_exempt_this_thread(void) { exempt = true; }

void fail_thread_arm(std::uint64_t nth_from_now) {
  ensure_started();
  config.thread_fail_at = nth_from_now == 0 ? 0 : thread_creations.load() + nth_from_now;
}

}  // extern "C"

// operator new and delete, every form, through the functions above.
void* operator new(std::size_t size) { return new_block(size); }
void* operator new[](std::size_t size) { return new_block(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return new_block(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return new_block(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return new_aligned_block(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return new_aligned_block(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  try {
    return new_aligned_block(size, alignment);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  try {
    return new_aligned_block(size, alignment);
  } catch (...) {
    return nullptr;
  }
}

void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, std::size_t) noexcept { free(p); }
void operator delete[](void* p, std::size_t) noexcept { free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { free(p); }
void operator delete(void* p, std::align_val_t) noexcept { free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { free(p); }
