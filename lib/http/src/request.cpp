#include "request.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>

#include "http/http.h"
#include "infra/infra.h"
#include "url/url.h"

namespace http::detail {

// A Location value is followed only when it is UTF-8 (RFC 3629 section 4).
using infra::is_utf8;

namespace {

void erase_fields(field_list& fields, std::initializer_list<std::string_view> names) {
  std::erase_if(fields, [&](const header_field& f) {
    return std::find(names.begin(), names.end(), f.name) != names.end();
  });
}

void set_field(field_list& fields, std::string_view name, std::string value) {
  erase_fields(fields, {name});
  fields.push_back({std::string(name), std::move(value)});
}

// The address as a referer: without user name, password and fragment.
// Redirects only ever run between http and https URLs, which always have a
// host, so the serialization is scheme, "//", host, path and query.
std::string referer_of(const url::url_record& address) {
  return address.protocol() + "//" + address.host() + address.pathname() + address.search();
}

}  // namespace

std::string base64(std::string_view bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
  out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return out;
}

field_list initial_fields() { return {{"accept", "*/*"}}; }

std::string serialize_request(const url::url_record& target, const field_list& fields,
                              bool absolute_form,
                              const std::optional<std::string>& proxy_basic_credentials) {
  std::string out = "GET ";
  if (absolute_form) {
    out += target.href_without_fragment();
  } else {
    out += target.pathname();
    out += target.search();
  }
  out += " HTTP/1.1\r\n";
  for (const header_field& f : fields) {
    out += f.name;
    out += ": ";
    out += f.value;
    out += "\r\n";
  }
  if (absolute_form && proxy_basic_credentials) {
    out += "proxy-authorization: Basic ";
    out += base64(*proxy_basic_credentials);
    out += "\r\n";
  }
  // The URL's host serialization carries the port only when it is not the
  // scheme's default, as RFC 9110 section 7.2 asks of a Host field.
  out += "host: ";
  out += target.host();
  out += "\r\n\r\n";
  return out;
}

std::optional<url::url_record> redirect_target(std::uint16_t status,
                                               const std::optional<std::string>& location,
                                               const url::url_record& current) {
  constexpr std::array<std::uint16_t, 5> followed = {301, 302, 303, 307, 308};
  if (std::find(followed.begin(), followed.end(), status) == followed.end()) return std::nullopt;
  if (!location || !is_utf8(*location)) return std::nullopt;
  auto target = url::parse(*location, &current);
  if (!target || !is_fetchable(*target)) return std::nullopt;
  return std::move(*target);
}

void apply_redirect(std::uint16_t status, const url::url_record& current,
                    const url::url_record& target, field_list& fields) {
  // The method stays GET and there is no body: for 301, 302 and 303 only
  // the body's fields go, and 307 and 308 resend the same bodiless request.
  if (status == 301 || status == 302 || status == 303) {
    erase_fields(fields,
                 {"transfer-encoding", "content-encoding", "content-type", "content-length"});
  }
  if (current.scheme() == "https" && target.scheme() == "http") {
    erase_fields(fields, {"referer"});
  } else {
    set_field(fields, "referer", referer_of(current));
  }
  if (current.hostname() != target.hostname() ||
      current.effective_port() != target.effective_port()) {
    erase_fields(fields,
                 {"authorization", "cookie", "cookie2", "proxy-authorization", "www-authenticate"});
  }
}

}  // namespace http::detail
