// The URL parser, with and without a base. Input: one mode byte, then the
// text; with the mode's low bit set the text is "base" 0xFF "input" (0xFF
// never occurs in UTF-8, so it cannot be part of either).
//
// Invariants (WHATWG URL, 4.5 URL serializing: re-parsing a serialization
// gives an equal URL): a successful parse serializes to ASCII without
// controls, and its href parses again, without a base, to a URL with the
// same href and the same components.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "url/url.h"

namespace {

void check_href(const url::url_record& u) {
  const std::string href = u.href();
  for (const char c : href) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b >= 0x7F) fuzz::fail("href holds a control or non-ASCII byte", href);
  }
  const auto again = url::parse(href);
  if (!again) fuzz::fail("href does not parse again", href);
  if (again->href() != href)
    fuzz::fail("href changes when parsed again", href + " -> " + again->href());
  if (again->protocol() != u.protocol() || again->username() != u.username() ||
      again->password() != u.password() || again->host() != u.host() ||
      again->hostname() != u.hostname() || again->port() != u.port() ||
      again->pathname() != u.pathname() || again->search() != u.search() ||
      again->hash() != u.hash() || again->origin() != u.origin()) {
    fuzz::fail("components change when the href is parsed again", href);
  }
  // href without the fragment is a prefix of href.
  const std::string bare = u.href_without_fragment();
  if (href.compare(0, bare.size(), bare) != 0 ||
      href.size() - bare.size() != (u.fragment() ? u.fragment()->size() + 1 : 0)) {
    fuzz::fail("href_without_fragment is not href less its fragment", href);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text = fuzz::as_text(data + 1, size - 1);
  if ((data[0] & 1) == 0) {
    if (auto u = url::parse(text)) check_href(*u);
    return 0;
  }
  const std::size_t split = text.find('\xFF');
  const std::string_view base_text = text.substr(0, split);
  const std::string_view input =
      split == std::string_view::npos ? std::string_view{} : text.substr(split + 1);
  const auto base = url::parse(base_text);
  if (!base) {
    (void)url::parse(input);
    return 0;
  }
  check_href(*base);
  if (auto u = url::parse(input, &*base)) check_href(*u);
  return 0;
}
