// The validation errors that make the basic URL parser return failure
// (WHATWG URL, 1.1 Validation), the one list of them: each line is
// URL_VALIDATION_ERROR(member, "name"), the member of url::validation_error
// and its name as the URL Standard spells it. url/url.h makes the enum of
// this list, and describe() its names. Not a header of its own: include it
// only where URL_VALIDATION_ERROR is defined.
// clang-format off
URL_VALIDATION_ERROR(missing_scheme_non_relative_url, "missing-scheme-non-relative-URL")
URL_VALIDATION_ERROR(host_missing, "host-missing")
URL_VALIDATION_ERROR(port_out_of_range, "port-out-of-range")
URL_VALIDATION_ERROR(port_invalid, "port-invalid")
URL_VALIDATION_ERROR(host_invalid_code_point, "host-invalid-code-point")
URL_VALIDATION_ERROR(domain_invalid_code_point, "domain-invalid-code-point")
URL_VALIDATION_ERROR(domain_to_ascii, "domain-to-ASCII")
URL_VALIDATION_ERROR(ipv4_too_many_parts, "IPv4-too-many-parts")
URL_VALIDATION_ERROR(ipv4_non_numeric_part, "IPv4-non-numeric-part")
URL_VALIDATION_ERROR(ipv4_out_of_range_part, "IPv4-out-of-range-part")
URL_VALIDATION_ERROR(ipv6_unclosed, "IPv6-unclosed")
URL_VALIDATION_ERROR(ipv6_invalid_compression, "IPv6-invalid-compression")
URL_VALIDATION_ERROR(ipv6_too_many_pieces, "IPv6-too-many-pieces")
URL_VALIDATION_ERROR(ipv6_multiple_compression, "IPv6-multiple-compression")
URL_VALIDATION_ERROR(ipv6_invalid_code_point, "IPv6-invalid-code-point")
URL_VALIDATION_ERROR(ipv6_too_few_pieces, "IPv6-too-few-pieces")
URL_VALIDATION_ERROR(ipv4_in_ipv6_too_many_pieces, "IPv4-in-IPv6-too-many-pieces")
URL_VALIDATION_ERROR(ipv4_in_ipv6_invalid_code_point, "IPv4-in-IPv6-invalid-code-point")
URL_VALIDATION_ERROR(ipv4_in_ipv6_out_of_range_part, "IPv4-in-IPv6-out-of-range-part")
URL_VALIDATION_ERROR(ipv4_in_ipv6_too_few_parts, "IPv4-in-IPv6-too-few-parts")
// clang-format on
