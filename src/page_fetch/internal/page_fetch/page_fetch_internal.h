// fetch_page_text with other deadlines and a stand-in resolver, for the
// tests that drive it against their own servers (link
// authorsift_page_fetch_internal to reach it).
#pragma once

#include <chrono>

#include "http/http_internal.h"
#include "page_fetch/page_fetch.h"

namespace authorsift {

struct fetch_test_settings {
  std::chrono::milliseconds timeout = fetch_timeout;
  http::stand_in_resolver resolver;
};
std::expected<std::string, fetch_error> fetch_page_text(std::string_view address,
                                                        const fetch_test_settings& settings);

}  // namespace authorsift
