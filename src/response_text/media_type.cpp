// Media type parsing by RFC 9110:
//   media-type = type "/" subtype parameters             (section 8.3.1)
//   parameters = *( OWS ";" OWS [ parameter ] )          (section 5.6.6)
//   parameter  = parameter-name "=" parameter-value
//   parameter-value = ( token / quoted-string )
//   token = 1*tchar                                      (section 5.6.2)
//   quoted-string = DQUOTE *( qdtext / quoted-pair ) DQUOTE  (section 5.6.4)

#include "infra/infra.h"
#include "response_text/response_text.h"

namespace authorsift {

namespace {

constexpr bool is_ows(char c) noexcept { return c == ' ' || c == '\t'; }

// qdtext = HTAB / SP / %x21 / %x23-5B / %x5D-7E / obs-text
constexpr bool is_qdtext(unsigned char c) noexcept {
  return c == '\t' || c == ' ' || c == 0x21 || (c >= 0x23 && c <= 0x5B) ||
         (c >= 0x5D && c <= 0x7E) || c >= 0x80;
}

// quoted-pair = "\" ( HTAB / SP / VCHAR / obs-text )
constexpr bool is_quotable(unsigned char c) noexcept {
  return c == '\t' || c == ' ' || (c >= 0x21 && c != 0x7F);
}

class cursor {
 public:
  explicit cursor(std::string_view s) : s_(s) {}

  bool at_end() const noexcept { return i_ == s_.size(); }
  bool consume(char c) noexcept {
    if (at_end() || s_[i_] != c) return false;
    ++i_;
    return true;
  }
  void skip_ows() noexcept {
    while (!at_end() && is_ows(s_[i_])) ++i_;
  }
  std::optional<std::string_view> token() noexcept {
    std::size_t const start = i_;
    while (!at_end() && infra::is_http_token_code_point(s_[i_])) ++i_;
    if (i_ == start) return std::nullopt;
    return s_.substr(start, i_ - start);
  }
  // At a DQUOTE: the unescaped content of the quoted-string.
  std::optional<std::string> quoted_string() {
    if (!consume('"')) return std::nullopt;
    std::string value;
    while (!at_end()) {
      const auto c = static_cast<unsigned char>(s_[i_++]);
      if (c == '"') return value;
      if (c == '\\') {
        if (at_end() || !is_quotable(static_cast<unsigned char>(s_[i_]))) return std::nullopt;
        value += s_[i_++];
      } else if (is_qdtext(c)) {
        value += static_cast<char>(c);
      } else {
        return std::nullopt;
      }
    }
    return std::nullopt;  // no closing quote
  }
  bool at(char c) const noexcept { return !at_end() && s_[i_] == c; }

 private:
  std::string_view s_;
  std::size_t i_ = 0;
};

}  // namespace

std::optional<media_type> parse_media_type(std::string_view field_value) {
  while (!field_value.empty() && is_ows(field_value.front())) field_value.remove_prefix(1);
  while (!field_value.empty() && is_ows(field_value.back())) field_value.remove_suffix(1);

  cursor in(field_value);
  media_type result;
  const auto type = in.token();
  if (!type || !in.consume('/')) return std::nullopt;
  const auto subtype = in.token();
  if (!subtype) return std::nullopt;
  result.type = infra::ascii_lowercase(*type);
  result.subtype = infra::ascii_lowercase(*subtype);

  for (;;) {
    in.skip_ows();
    if (in.at_end()) return result;
    if (!in.consume(';')) return std::nullopt;
    in.skip_ows();
    // The parameter itself is optional: "text/html;;charset=x" is allowed.
    if (in.at_end() || in.at(';')) continue;
    const auto name = in.token();
    if (!name || !in.consume('=')) return std::nullopt;
    std::string value;
    if (in.at('"')) {
      auto quoted = in.quoted_string();
      if (!quoted) return std::nullopt;
      value = std::move(*quoted);
    } else {
      const auto token = in.token();
      if (!token) return std::nullopt;
      value = std::string(*token);
    }
    result.parameters.emplace_back(infra::ascii_lowercase(*name), std::move(value));
  }
}

}  // namespace authorsift
