// WHATWG URL, 3.5 Host parsing: domain to ASCII, by UTS #46 through ICU.
#include <unicode/uidna.h>

#include <memory>

#include "code_points.h"
#include "host.h"
#include "utf8.h"

namespace url::detail {
namespace {

// An ASCII domain none of whose labels starts with "xn--" comes out of
// UTS #46 processing with the URL Standard's options exactly ASCII-lowercased:
// every ASCII code point is valid or mapped to its lower case when
// UseSTD3ASCIIRules is false, and no check applies to it with CheckHyphens
// and VerifyDnsLength false. Such domains never need ICU.
bool needs_idna_processing(std::string_view domain) {
  if (!is_ascii(domain)) return true;
  std::size_t start = 0;
  while (start <= domain.size()) {
    const std::string_view label = domain.substr(start, 4);
    if (label.size() == 4 && to_ascii_lower(label[0]) == 'x' && to_ascii_lower(label[1]) == 'n' &&
        label[2] == '-' && label[3] == '-')
      return true;
    const auto dot = domain.find('.', start);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return false;
}

struct uidna_closer {
  void operator()(UIDNA* idna) const { uidna_close(idna); }
};

// Errors ICU reports that the URL Standard's options turn off: ICU checks
// hyphens and DNS lengths unconditionally and only reports them, and
// CheckHyphens and VerifyDnsLength are false here.
constexpr std::uint32_t ignored_errors =
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

std::expected<std::string, host_failure> uts46_to_ascii(std::string_view domain) {
  UErrorCode status = U_ZERO_ERROR;
  // CheckBidi, CheckJoiners and nontransitional processing; UseSTD3ASCIIRules
  // stays off. Opened per call: only non-ASCII and "xn--" domains get here.
  std::unique_ptr<UIDNA, uidna_closer> idna(uidna_openUTS46(
      UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII, &status));
  if (U_FAILURE(status)) return std::unexpected(validation_error::domain_to_ascii);

  std::string out(domain.size() * 2 + 16, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    status = U_ZERO_ERROR;
    const int32_t length =
        uidna_nameToASCII_UTF8(idna.get(), domain.data(), static_cast<int32_t>(domain.size()),
                               out.data(), static_cast<int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.assign(static_cast<std::size_t>(length), '\0');
      continue;
    }
    if (U_FAILURE(status)) return std::unexpected(validation_error::domain_to_ascii);
    if ((info.errors & ~ignored_errors) != 0)
      return std::unexpected(validation_error::domain_to_ascii);
    out.resize(static_cast<std::size_t>(length));
    return out;
  }
  return std::unexpected(validation_error::domain_to_ascii);
}

}  // namespace

std::expected<std::string, host_failure> domain_to_ascii(std::string_view domain) {
  std::string result;
  if (!needs_idna_processing(domain)) {
    result.resize(domain.size());
    for (std::size_t i = 0; i < domain.size(); ++i) result[i] = to_ascii_lower(domain[i]);
  } else {
    if (domain.size() > 0x7FFFFFF) return std::unexpected(validation_error::domain_to_ascii);
    auto ascii = uts46_to_ascii(domain);
    if (!ascii) return ascii;
    result = std::move(*ascii);
  }
  if (result.empty()) return std::unexpected(validation_error::domain_to_ascii);
  return result;
}

}  // namespace url::detail
