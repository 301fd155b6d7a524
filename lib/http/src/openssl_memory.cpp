#include "openssl_memory.h"

#include <openssl/crypto.h>

#include <atomic>
#include <cstdlib>

namespace http::detail {

namespace {

std::atomic<std::uint64_t> failures{0};

void* counted_malloc(std::size_t n, const char*, int) {
  void* p = std::malloc(n);
  if (p == nullptr && n != 0) failures.fetch_add(1, std::memory_order_relaxed);
  return p;
}

void* counted_realloc(void* old, std::size_t n, const char*, int) {
  void* p = std::realloc(old, n);
  if (p == nullptr && n != 0) failures.fetch_add(1, std::memory_order_relaxed);
  return p;
}

void plain_free(void* p, const char*, int) { std::free(p); }

}  // namespace

void watch_openssl_memory() {
  // Once per process, with OpenSSL's own initialisation.
  static const bool installed =
      CRYPTO_set_mem_functions(counted_malloc, counted_realloc, plain_free) == 1;
  (void)installed;
}

std::uint64_t openssl_allocation_failures() { return failures.load(std::memory_order_relaxed); }

}  // namespace http::detail
