// fetch_page_text with other deadlines and a stand-in resolver, for the
// tests that drive it against their own servers (link
// authorsift_page_fetch_internal to reach it).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "page_fetch/page_fetch.h"

namespace authorsift {

struct fetch_test_settings {
  std::chrono::milliseconds timeout = fetch_timeout;
  std::function<http::resolve_result(const std::string& host, std::uint16_t port)> resolver;
};
std::expected<std::string, fetch_error> fetch_page_text(std::string_view address,
                                                        const fetch_test_settings& settings);

}  // namespace authorsift
