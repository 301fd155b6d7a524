// In-process control of the failing allocator (fail_alloc.cpp), for tests
// linked with the object library fail_alloc_hook. Counts cover every thread.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {
// Allocations made so far (of at least the armed minimum size, when armed).
std::uint64_t fail_alloc_count(void);
// Blocks allocated and not yet freed, by every thread: taken before and
// after a call that keeps nothing, a difference is a leak.
std::int64_t fail_alloc_live_blocks(void);
// The `nth_from_now`-th allocation from now fails (1: the next one), and with
// `from_on` every one after it too; only allocations of `min_size` bytes or
// more count while armed. 0 disarms.
void fail_alloc_arm(std::uint64_t nth_from_now, int from_on, std::size_t min_size);
void fail_alloc_disarm(void);
// Allocations of the calling thread (a test's own server) neither count nor fail.
void fail_alloc_exempt_this_thread(void);
// The `nth_from_now`-th pthread_create from now fails with EAGAIN; 0 disarms.
void fail_thread_arm(std::uint64_t nth_from_now);
}
