/*
 * Turns host text into a parsed_host whose kind and serialized form come from one of four routes,
 * or fails with the validation error that stopped it. Input in brackets goes to the IPv6 parser
 * and serializer. Opaque hosts are rejected on forbidden host code points and otherwise
 * percent-encoded. All other input is percent-decoded only when it holds a '%' and repaired to
 * well-formed UTF-8 if decoding broke it. That result goes through domain_to_ascii and the
 * forbidden domain code point check, and then through the IPv4 parser when its last label is a
 * number.
 */
#include "host.h"

#include "code_points.h"
#include "percent_encode.h"
#include "utf8.h"

namespace url::detail {
namespace {

// WHATWG URL, 3.5: the opaque-host parser.
std::expected<parsed_host, host_failure> parse_opaque_host(std::string_view input) {
  for (char c : input)
    if (is_forbidden_host_code_point(c))
      return std::unexpected(validation_error::host_invalid_code_point);
  parsed_host host{host_kind::opaque, {}};
  host.serialized.reserve(input.size());
  append_percent_encoded(host.serialized, input, encode_set::c0_control);
  // The empty opaque host is the empty host.
  if (host.serialized.empty()) host.kind = host_kind::empty;
  return host;
}

}  // namespace

std::expected<parsed_host, host_failure> parse_host(std::string_view input, bool is_opaque) {
  if (!input.empty() && input.front() == '[') {
    // Only the text between the brackets reaches the IPv6 parser, which drops both brackets.
    if (input.size() < 2 || input.back() != ']')
      return std::unexpected(validation_error::ipv6_unclosed);
    auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::unexpected(address.error());
    parsed_host host{host_kind::ipv6, "["};
    serialize_ipv6(host.serialized, *address);
    host.serialized.push_back(']');
    return host;
  }
  if (is_opaque) return parse_opaque_host(input);

  // domain = UTF-8 decode without BOM of the percent-decoding of input.
  // The input is well-formed UTF-8 already, so only percent-decoding can
  // make the decode do anything.
  std::string decoded;
  std::string sanitized;
  std::string_view domain = input;
  if (input.find('%') != std::string_view::npos) {
    decoded = percent_decode(input);
    domain = decoded;
    // Decoding "%FF" can leave bytes that are not UTF-8, while domain_to_ascii expects well-formed
    // UTF-8.
    if (!is_utf8(decoded)) {
      append_well_formed_utf8(sanitized, decoded, false);
      domain = sanitized;
    }
  }

  auto ascii_domain = domain_to_ascii(domain);
  if (!ascii_domain) return std::unexpected(ascii_domain.error());
  // The check runs on the ASCII result of domain to ASCII.
  for (char c : *ascii_domain)
    if (is_forbidden_domain_code_point(c))
      return std::unexpected(validation_error::domain_invalid_code_point);

  // Once the last label is a number, as in "a.1" or "0x7f", an IPv4 failure fails the whole host
  // rather than leaving a domain.
  if (ends_in_a_number(*ascii_domain)) {
    auto address = parse_ipv4(*ascii_domain);
    if (!address) return std::unexpected(address.error());
    parsed_host host{host_kind::ipv4, {}};
    serialize_ipv4(host.serialized, *address);
    return host;
  }
  return parsed_host{host_kind::domain, std::move(*ascii_domain)};
}

}  // namespace url::detail
