// The request on the wire and the redirect rules that rewrite it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace url {
class url_record;
}

namespace http::detail {

struct header_field {
  std::string name;  // lower case, as sent
  std::string value;
};
// The fields a request carries besides host, in the order they are sent.
using field_list = std::vector<header_field>;

// The fields of the first request: "accept: */*" only.
field_list initial_fields();

// Request line, `fields` in order, then proxy-authorization (for a request
// sent to an http proxy that has credentials) and host, then the empty line.
// `absolute_form` sends the whole address as the target (RFC 9112 section
// 3.2.2), for a request to a proxy; otherwise the origin form (3.2.1).
std::string serialize_request(const url::url_record& target, const field_list& fields,
                              bool absolute_form,
                              const std::optional<std::string>& proxy_basic_credentials);

// The address a response redirects to, when it is a redirect this client
// follows: status 301, 302, 303, 307 or 308 and a first Location field that
// is UTF-8 and resolves against `current` to an address is_fetchable()
// accepts.
std::optional<url::url_record> redirect_target(std::uint16_t status,
                                               const std::optional<std::string>& location,
                                               const url::url_record& current);

// Rewrites the fields for the request to `target` after a redirect from
// `current` with `status`.
void apply_redirect(std::uint16_t status, const url::url_record& current,
                    const url::url_record& target, field_list& fields);

// RFC 4648 section 4 Base64 with padding, as Basic credentials use it.
std::string base64(std::string_view bytes);

}  // namespace http::detail
