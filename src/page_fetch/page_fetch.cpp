#include "page_fetch/page_fetch_internal.h"

#include "proxy_settings/proxy_settings.h"
#include "response_text/response_text.h"
#include "url/url.h"

namespace authorsift {

std::string_view kind_text(fetch_error_kind kind) {
  switch (kind) {
    case fetch_error_kind::builder_error:
      return "builder error";
    case fetch_error_kind::request_error:
      return "error sending request";
    case fetch_error_kind::redirect_error:
      return "error following redirect";
    case fetch_error_kind::body_error:
      return "request or response body error";
    case fetch_error_kind::decode_error:
      return "error decoding response body";
  }
  return "error";
}

std::string fetch_error::describe() const {
  std::string text(kind_text(kind));
  if (address) {
    text += " for url (";
    text += *address;
    text += ")";
  }
  if (cause) {
    text += ": ";
    text += http::describe(*cause);
  }
  return text;
}

namespace {

fetch_error error_of(const http::failure& failure, std::string_view address) {
  const std::string requested(address);
  switch (failure.phase) {
    case http::failure_phase::build:
      return {fetch_error_kind::builder_error, std::nullopt, failure.cause};
    case http::failure_phase::request:
      return {fetch_error_kind::request_error, requested, failure.cause};
    case http::failure_phase::redirect:
      return {fetch_error_kind::redirect_error, requested, failure.cause};
    case http::failure_phase::body:
      return {fetch_error_kind::body_error, std::nullopt, failure.cause};
    case http::failure_phase::body_timeout:
      return {fetch_error_kind::decode_error, std::nullopt, failure.cause};
  }
  return {fetch_error_kind::request_error, requested, failure.cause};
}

}  // namespace

std::expected<std::string, fetch_error> fetch_page_text(std::string_view address,
                                                        const fetch_test_settings& settings) {
  // Proxy table and trust store, once per process and before the first TLS
  // context; later calls return at once.
  prepare_process_settings();

  auto parsed = url::parse(address);
  if (!parsed) {
    return std::unexpected(
        fetch_error{fetch_error_kind::builder_error, std::nullopt, http::error(std::string(url::describe(parsed.error())))});
  }
  const bool has_host = parsed->kind_of_host() != url::host_kind::none &&
                        parsed->kind_of_host() != url::host_kind::empty;
  if (!has_host || (parsed->scheme() != "http" && parsed->scheme() != "https")) {
    return std::unexpected(fetch_error{fetch_error_kind::builder_error, std::string(address),
                                       http::error("URL scheme is not allowed")});
  }

  http::client_options options;
  options.head_timeout = settings.timeout;
  options.body_timeout = settings.timeout;
  options.proxy_for = [](const url::url_record& request_address) {
    return proxy_for(request_address);
  };
  options.resolver = settings.resolver;
  auto fetched = http::get(*parsed, options);
  if (!fetched) return std::unexpected(error_of(fetched.error(), address));
  std::optional<std::string_view> content_type;
  if (fetched->content_type) content_type = *fetched->content_type;
  return decode_response_text(content_type, std::move(fetched->body));
}

std::expected<std::string, fetch_error> fetch_page_text(std::string_view address) {
  return fetch_page_text(address, fetch_test_settings{});
}

}  // namespace authorsift
