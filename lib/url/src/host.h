// WHATWG URL, 3 Hosts: the host parser and its parts.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "url/url.h"

namespace url::detail {

// A parsed host in its serialized form (WHATWG URL, 3.6 Host serializing):
// IPv4 dotted decimal, IPv6 compressed in brackets, a domain or opaque host
// as it is.
struct parsed_host {
  host_kind kind = host_kind::none;
  std::string serialized;
};

// Host parsing fails with the validation error that made it fail.
using host_failure = validation_error;

// WHATWG URL, 3.5 Host parsing: the host parser on `input` (well-formed UTF-8).
std::expected<parsed_host, host_failure> parse_host(std::string_view input, bool is_opaque);

// The domain to ASCII algorithm (beStrict false) on well-formed UTF-8.
std::expected<std::string, host_failure> domain_to_ascii(std::string_view domain);

// The ends in a number checker.
bool ends_in_a_number(std::string_view input);

// The IPv4 parser; the address as a 32-bit number.
std::expected<std::uint32_t, host_failure> parse_ipv4(std::string_view input);
void serialize_ipv4(std::string& out, std::uint32_t address);

// The IPv6 parser on the text between the brackets.
using ipv6_address = std::array<std::uint16_t, 8>;
std::expected<ipv6_address, host_failure> parse_ipv6(std::string_view input);
void serialize_ipv6(std::string& out, const ipv6_address& address);

}  // namespace url::detail
