// The page fetch: one GET of an issue page with a client built for it
// alone, the body decoded to UTF-8 page text.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "http/http.h"
#include "url/url.h"

namespace authorsift {

enum class fetch_error_kind : std::uint8_t {
  builder_error,
  request_error,
  redirect_error,
  body_error,
  decode_error,
};

// What lies beneath a fetch error: the client's error with its own causes,
// or why the address did not parse.
using fetch_cause = std::variant<http::error, url::validation_error>;

struct fetch_error {
  fetch_error_kind kind;
  // The address as requested, where the failure concerns it; never a
  // redirect target.
  std::optional<std::string> address;
  std::optional<fetch_cause> cause;
};

std::string_view kind_text(fetch_error_kind kind);
// The kind's text; " for url (" address ")" when attached; then ": " and
// the chain of causes.
std::string describe(const fetch_error& error);

// The client's deadlines: each phase (the final head, then the body) has
// `fetch_timeout` of its own.
inline constexpr std::chrono::seconds fetch_timeout{30};

// GET `address` (an http or https URL), following redirects, and return the
// final response's body decoded by its Content-Type, whatever its status.
std::expected<std::string, fetch_error> fetch_page_text(std::string_view address);

}  // namespace authorsift
