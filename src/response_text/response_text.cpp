#include "response_text/response_text.h"

#include "encoding/encoding.h"

namespace authorsift {

namespace {

constexpr std::string_view default_label = "utf-8";

// Visible ASCII and horizontal tab only; anything else in the field means its
// charset cannot be trusted to say what the sender meant.
bool is_plain_field_value(std::string_view value) noexcept {
  for (char const ch : value) {
    const auto c = static_cast<unsigned char>(ch);
    if (c != '\t' && (c < 0x20 || c > 0x7E)) return false;
  }
  return true;
}

}  // namespace

std::string charset_label(std::optional<std::string_view> content_type) {
  if (!content_type || !is_plain_field_value(*content_type)) return std::string(default_label);
  const auto parsed = parse_media_type(*content_type);
  if (!parsed) return std::string(default_label);
  for (const auto& [name, value] : parsed->parameters) {
    if (name == "charset") return value;
  }
  return std::string(default_label);
}

std::string decode_response_text(std::optional<std::string_view> content_type, std::string body) {
  encoding::encoding const e =
      encoding::get_encoding(charset_label(content_type)).value_or(encoding::encoding::utf_8);
  return encoding::decode_owned(std::move(body), e);
}

}  // namespace authorsift
