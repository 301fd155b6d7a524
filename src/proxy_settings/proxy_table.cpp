// The proxy variables and the table they make.
#include <string>

#include "infra/infra.h"
#include "proxy_settings/proxy_settings_internal.h"

namespace authorsift {
namespace {

bool is_blank(std::string_view value) {
  return value.find_first_not_of(blank_characters) == std::string_view::npos;
}

}  // namespace

std::optional<http::proxy_endpoint> parse_proxy_variable(std::string_view value) {
  if (!infra::is_utf8(value) || is_blank(value)) return std::nullopt;

  // "proxy:3128" parses as scheme "proxy" with an opaque path, "10.0.0.1:3128"
  // not at all: a value without scheme or host names an http proxy. A value
  // with a scheme that fails to parse ("http://bad host") is not retried, or
  // it would come back as a proxy at host "http". Without a base, the URL
  // parser fails with missing-scheme-non-relative-URL exactly when the
  // value has no scheme (WHATWG URL, 4.4: the scheme state gives way to the
  // no scheme state), so that failure is the one to retry.
  std::optional<url::url_record> address;
  auto parsed = url::parse(value);
  if (parsed && parsed->kind_of_host() != url::host_kind::none) {
    address = std::move(*parsed);
  } else if (parsed || parsed.error() == url::validation_error::missing_scheme_non_relative_url) {
    parsed = url::parse("http://" + std::string(value));
    if (parsed && parsed->kind_of_host() != url::host_kind::none) address = std::move(*parsed);
  }
  if (!address) return std::nullopt;

  const std::string_view scheme = address->scheme();
  if (scheme != "http" && scheme != "https") return std::nullopt;

  http::proxy_endpoint proxy;
  proxy.tls = scheme == "https";
  proxy.host = address->hostname();
  proxy.port = *address->effective_port();  // special schemes have a default
  // A user name alone (no password) is not taken as credentials.
  if (!address->password().empty()) {
    proxy.basic_credentials =
        url::percent_decode(address->username()) + ":" + url::percent_decode(address->password());
  }
  return proxy;
}

proxy_table build_proxy_table(const env_lookup& env) {
  // The first of `names` that counts.
  auto first_counting =
      [&env](std::initializer_list<std::string_view> names) -> std::optional<http::proxy_endpoint> {
    for (const std::string_view name : names) {
      if (const auto value = env(name)) {
        if (auto proxy = parse_proxy_variable(*value)) return proxy;
      }
    }
    return std::nullopt;
  };

  proxy_table table;
  // In a CGI environment HTTP_PROXY may carry a client's "Proxy:" request
  // header, so neither spelling is trusted there.
  if (!env("REQUEST_METHOD")) table.http = first_counting({"HTTP_PROXY", "http_proxy"});
  table.https = first_counting({"HTTPS_PROXY", "https_proxy"});
  if (auto all = first_counting({"ALL_PROXY", "all_proxy"})) {
    table.http = *all;
    table.https = std::move(all);
  }
  return table;
}

}  // namespace authorsift
