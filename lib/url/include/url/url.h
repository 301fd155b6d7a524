// WHATWG URL Standard: the basic URL parser, the URL serializer and the
// component getters of the URL API (https://url.spec.whatwg.org/).
//
// Input is UTF-8 bytes of any length; a parse allocates only the record's
// strings and reports failure as a validation_error value (memory running
// out throws std::bad_alloc, leaving nothing behind). Nothing is shared
// between calls: any number of threads may parse at once, and a record may
// be read from several threads. Domains go through ICU's UTS #46 (libicuuc).
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace url {

// WHATWG URL, 3.1 Hosts: the kinds a parsed host can be.
enum class host_kind : std::uint8_t {
  none,    // the URL's host is null
  empty,   // the empty host (non-special schemes, file URLs)
  domain,  // an ASCII domain after domain to ASCII
  ipv4,
  ipv6,
  opaque,
};

// A parsed URL record (WHATWG URL, 4.1 URL representation). Immutable once
// parsed; every getter returns what the URL API's attribute of the same name
// returns.
class url_record {
 public:
  // The API getters (WHATWG URL, 6.1 URL class).
  std::string href() const;          // the URL serializer's output
  std::string protocol() const;      // scheme + ":"
  std::string_view username() const; // percent-encoded, as stored
  std::string_view password() const; // percent-encoded, as stored
  std::string host() const;          // serialized host, with ":" port if any
  std::string hostname() const;      // serialized host ("[...]" for IPv6)
  std::string port() const;          // "" when null
  std::string pathname() const;      // path serialized (or the opaque path)
  std::string search() const;        // "" or "?" + query
  std::string hash() const;          // "" or "#" + fragment
  // The ASCII serialization of the URL's origin (WHATWG URL, 4.7 Origin):
  // "null" for opaque origins, file URLs included.
  std::string origin() const;

  // The record's own fields (WHATWG URL, 4.1 URL representation).
  std::string_view scheme() const { return scheme_; }  // ASCII lowercase, without ":"
  bool is_special() const;  // the scheme is a special scheme (4.2)
  host_kind kind_of_host() const { return host_kind_; }
  std::optional<std::uint16_t> port_number() const { return port_; }  // none when null
  // The port a connection uses: the URL's port, else the scheme's default.
  std::optional<std::uint16_t> effective_port() const;
  // Query and fragment, percent-encoded as stored; none when null.
  const std::optional<std::string>& query() const { return query_; }
  const std::optional<std::string>& fragment() const { return fragment_; }
  // The URL has an opaque path ("mailto:x", "data:..."): 4.1, "has an opaque path".
  bool has_opaque_path() const { return opaque_path_; }

  // The serialization without the fragment (the URL serializer with
  // "exclude fragment" set).
  std::string href_without_fragment() const;

 private:
  friend class parser;
  std::string scheme_;
  bool special_ = false;  // scheme_ is a special scheme, cached by the parser
  std::string username_;
  std::string password_;
  host_kind host_kind_ = host_kind::none;
  std::string host_;  // the serialized host, IPv6 in brackets: what hostname() returns
  std::optional<std::uint16_t> port_;
  bool opaque_path_ = false;
  // The path as pathname() returns it: "/" and each segment, or the opaque
  // path. One string keeps parsing and serializing free of per-segment
  // allocations; path_segments_ counts the segments of a non-opaque path.
  std::string path_;
  std::size_t path_segments_ = 0;
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
};

// The validation errors that make the parser return failure (WHATWG URL,
// 1.1 Validation), named as the standard names them; the members and their
// names are one list, url/validation_errors.h.
enum class validation_error : std::uint8_t {
#define URL_VALIDATION_ERROR(member, name) member,
#include "url/validation_errors.h"
#undef URL_VALIDATION_ERROR
};
// The error's name as the standard spells it: "host-missing", "IPv6-unclosed".
std::string_view describe(validation_error error);

// The basic URL parser (WHATWG URL, 4.4 URL parsing) run on `input` (UTF-8
// bytes; invalid UTF-8 is read as U+FFFD per maximal subpart), against
// `base` when given, with no state override. Failure names the validation
// error that made it fail; validation errors that do not make the parser
// fail are not reported.
std::expected<url_record, validation_error> parse(std::string_view input,
                                                  const url_record* base = nullptr);

// The special scheme's default port (WHATWG URL, 4.2 special scheme), or none.
std::optional<std::uint16_t> default_port(std::string_view scheme);

// Percent-decode bytes (WHATWG URL, 1.3 Percent-encoded bytes): every "%XY"
// with two hex digits becomes the byte 0xXY; anything else is kept as it is.
// The result is bytes, not necessarily UTF-8.
std::string percent_decode(std::string_view input);

}  // namespace url
