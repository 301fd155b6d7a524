// The misbehaving peers the hostile tests, the soak and the torture share:
// each a handler for a loopback test server (tests/http/support) and what
// the fetch must end with.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "page_fetch/page_fetch_internal.h"
#include "test_server.h"

namespace hostile {

using test_support::peer;

// Resident memory of this process, in KiB (/proc/self/status).
std::size_t resident_kib();

// A head trickle, garbage, a 10 MB head... : the scenarios the tests and the
// soak share, each a handler and what the fetch must end with.
enum class outcome { page_text, request_error, body_error, decode_error };

struct scenario {
  const char* name;
  bool tls;  // the client speaks https to the plain server
  std::function<void(peer&)> serve;
  outcome expected;
  // The cause's text (the outermost message) must contain this.
  std::string_view cause;
  // For page_text: the text the fetch must return.
  std::string_view text;
};

// Every scenario; `deadline` is the fetch's deadline, which the slow ones
// outlast on purpose.
std::vector<scenario> scenarios(std::chrono::milliseconds deadline);

// Fetch settings for these servers: `timeout` for each deadline, and every
// host name resolved to 127.0.0.1, on the resolver's own thread as the
// site's name is.
authorsift::fetch_test_settings loopback_fetch_settings(std::chrono::milliseconds timeout);

}  // namespace hostile
