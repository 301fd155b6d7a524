// WHATWG URL, 4.5 URL serializing, and the getters of 6.1 The URL class.
#include <string>

#include "special_schemes.h"
#include "url/url.h"

namespace url {
namespace {

void append_port(std::string& out, std::uint16_t port) { out += std::to_string(port); }

}  // namespace

bool url_record::is_special() const { return special_; }

std::optional<std::uint16_t> url_record::effective_port() const {
  if (port_) return port_;
  return default_port(scheme_);
}

std::string url_record::href_without_fragment() const {
  std::string out;
  std::size_t size = scheme_.size() + 4 + username_.size() + password_.size() + host_.size() + 8;
  size += path_.size();
  if (query_) size += query_->size() + 1;
  if (fragment_) size += fragment_->size() + 1;
  out.reserve(size);

  out += scheme_;
  out.push_back(':');
  if (host_kind_ != host_kind::none) {
    out += "//";
    if (!username_.empty() || !password_.empty()) {
      out += username_;
      if (!password_.empty()) {
        out.push_back(':');
        out += password_;
      }
      out.push_back('@');
    }
    out += host_;
    if (port_) {
      out.push_back(':');
      append_port(out, *port_);
    }
  }
  // Without "/." a path whose first segment is empty would read as "//"
  // and so as an authority when parsed again.
  if (host_kind_ == host_kind::none && !opaque_path_ && path_segments_ > 1 &&
      path_.starts_with("//"))
    out += "/.";
  out += path_;
  if (query_) {
    out.push_back('?');
    out += *query_;
  }
  return out;
}

std::string url_record::href() const {
  std::string out = href_without_fragment();
  if (fragment_) {
    out.push_back('#');
    out += *fragment_;
  }
  return out;
}

std::string url_record::protocol() const { return scheme_ + ":"; }

std::string_view url_record::username() const { return username_; }

std::string_view url_record::password() const { return password_; }

std::string url_record::host() const {
  if (host_kind_ == host_kind::none) return {};
  std::string out = host_;
  if (port_) {
    out.push_back(':');
    append_port(out, *port_);
  }
  return out;
}

std::string url_record::hostname() const { return host_; }

std::string url_record::port() const { return port_ ? std::to_string(*port_) : std::string{}; }

std::string url_record::pathname() const { return path_; }

std::string url_record::search() const {
  if (!query_ || query_->empty()) return {};
  return "?" + *query_;
}

std::string url_record::hash() const {
  if (!fragment_ || fragment_->empty()) return {};
  return "#" + *fragment_;
}

// NOLINTNEXTLINE(misc-no-recursion): one level at most; the inner URL is http(s), never blob.
std::string url_record::origin() const {
  if (scheme_ == "blob") {
    // A blob URL's origin is that of the URL its path names, when that is
    // an http(s) URL.
    const auto inner = parse(pathname());
    if (inner && (inner->scheme() == "http" || inner->scheme() == "https")) return inner->origin();
    return "null";
  }
  // A tuple origin for every special scheme but file, whose origin is left
  // to the implementation (opaque here).
  if (const detail::special_scheme* s = detail::find_special_scheme(scheme_);
      s != nullptr && s->scheme != "file") {
    std::string out = scheme_;
    out += "://";
    out += host();
    return out;
  }
  return "null";
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  const detail::special_scheme* s = detail::find_special_scheme(scheme);
  return s != nullptr ? s->default_port : std::nullopt;
}

}  // namespace url
