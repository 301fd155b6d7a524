// OpenSSL's allocations, watched: OpenSSL 3.0 often reports a failed
// allocation as whatever went wrong next ("internal error", "certificate
// verify failed: EE certificate key too weak", "library has no ciphers"), so
// the client counts the failures itself and says what they were.
#pragma once

#include <cstdint>

namespace http::detail {

// Routes OpenSSL's allocations through counting wrappers of malloc, realloc
// and free. Must come before OpenSSL allocates anything; later calls, and a
// first call that comes too late, change nothing.
void watch_openssl_memory();

// Allocations OpenSSL asked for and did not get, in this process so far.
std::uint64_t openssl_allocation_failures();

}  // namespace http::detail
