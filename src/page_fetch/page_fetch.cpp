#include "page_fetch/page_fetch_internal.h"

#include <new>
#include <variant>

#include "proxy_settings/proxy_settings.h"
#include "response_text/response_text.h"
#include "url/url.h"

namespace authorsift {

std::string_view kind_text(fetch_error_kind kind) {
  switch (kind) {
    case fetch_error_kind::builder_error: return "builder error";
    case fetch_error_kind::request_error: return "error sending request";
    case fetch_error_kind::redirect_error: return "error following redirect";
    case fetch_error_kind::body_error: return "request or response body error";
    case fetch_error_kind::decode_error: return "error decoding response body";
  }
  return "error";
}

namespace {

struct cause_text {
  std::string& text;
  void operator()(const http::error& e) const { text += http::describe(e); }
  void operator()(url::validation_error e) const { text += url::describe(e); }
};

}  // namespace

std::string describe(const fetch_error& error) {
  std::string text(kind_text(error.kind));
  if (error.address) {
    text += " for url (";
    text += *error.address;
    text += ")";
  }
  if (error.cause) {
    text += ": ";
    std::visit(cause_text{text}, *error.cause);
  }
  return text;
}

namespace {

fetch_error_kind kind_of(http::failure_phase phase) {
  switch (phase) {
    case http::failure_phase::build: return fetch_error_kind::builder_error;
    case http::failure_phase::request: return fetch_error_kind::request_error;
    case http::failure_phase::redirect: return fetch_error_kind::redirect_error;
    case http::failure_phase::body: return fetch_error_kind::body_error;
    // The fetch's fixed table of failures, which its diagnostics follow,
    // files a body that does not arrive within its deadline under
    // decode_error ("error decoding response body"), not body_error. The
    // kinds stay as that table has them, since what reads our diagnostics
    // may rely on them; the cause says "operation timed out" all the same.
    case http::failure_phase::body_timeout: return fetch_error_kind::decode_error;
  }
  return fetch_error_kind::request_error;
}

// The address is attached to request and redirect errors, copied before
// the cause is moved.
fetch_error error_of(http::failure& failure, std::optional<std::string_view> address) {
  const fetch_error_kind kind = kind_of(failure.phase);
  std::optional<std::string> attached;
  if (address &&
      (kind == fetch_error_kind::request_error || kind == fetch_error_kind::redirect_error)) {
    attached.emplace(*address);
  }
  return {kind, std::move(attached), std::move(failure.cause)};
}

}  // namespace

std::expected<std::string, fetch_error> fetch_page_text(std::string_view address,
                                                        const fetch_test_settings& settings) {
  // Memory running out is the error of the step it happens in, with a
  // cause that needs no memory of its own.
  const auto out_of_memory = [](fetch_error_kind kind) {
    return std::unexpected(
        fetch_error{kind, std::nullopt, http::error(http::error_code::out_of_memory)});
  };
  http::client_options options;
  std::optional<url::url_record> parsed;
  try {
    // Proxy table and trust store, once per process and before the first
    // TLS context; later calls return at once.
    prepare_process_settings();

    auto parsed_address = url::parse(address);
    if (!parsed_address) {
      return std::unexpected(
          fetch_error{fetch_error_kind::builder_error, std::nullopt, parsed_address.error()});
    }
    if (!http::is_fetchable(*parsed_address)) {
      return std::unexpected(fetch_error{fetch_error_kind::builder_error, std::string(address),
                                         http::error(http::error_code::url_scheme_not_allowed)});
    }
    parsed = std::move(*parsed_address);
    options.head_timeout = settings.timeout;
    options.body_timeout = settings.timeout;
    options.proxy_for = [](const url::url_record& request_address) {
      return proxy_for(request_address);
    };
  } catch (const std::bad_alloc&) {
    return out_of_memory(fetch_error_kind::builder_error);
  }

  auto fetched = http::get(*parsed, options, settings.resolver);
  if (!fetched) {
    try {
      return std::unexpected(error_of(fetched.error(), address));
    } catch (const std::bad_alloc&) {
      // Not even the address could be copied: an error without it would
      // pass for another, so it says what happened.
      return out_of_memory(kind_of(fetched.error().phase));
    }
  }
  std::optional<std::string_view> content_type;
  if (fetched->content_type) content_type = *fetched->content_type;
  try {
    return decode_response_text(content_type, std::move(fetched->body));
  } catch (const std::bad_alloc&) {
    return out_of_memory(fetch_error_kind::decode_error);
  }
}

std::expected<std::string, fetch_error> fetch_page_text(std::string_view address) {
  return fetch_page_text(address, fetch_test_settings{});
}

}  // namespace authorsift
