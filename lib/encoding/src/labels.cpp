#include <algorithm>
#include <array>

#include "encoding/encoding.h"
#include "infra/infra.h"
#include "label_table.h"

namespace encoding {

namespace {

// clang-format off
constexpr std::array<std::string_view, encoding_count> names = {
    "UTF-8",        "IBM866",       "ISO-8859-2",     "ISO-8859-3",   "ISO-8859-4",   "ISO-8859-5",
    "ISO-8859-6",   "ISO-8859-7",   "ISO-8859-8",     "ISO-8859-8-I", "ISO-8859-10",  "ISO-8859-13",
    "ISO-8859-14",  "ISO-8859-15",  "ISO-8859-16",    "KOI8-R",       "KOI8-U",       "macintosh",
    "windows-874",  "windows-1250", "windows-1251",   "windows-1252", "windows-1253", "windows-1254",
    "windows-1255", "windows-1256", "windows-1257",   "windows-1258", "x-mac-cyrillic", "GBK",
    "gb18030",      "Big5",         "EUC-JP",         "ISO-2022-JP",  "Shift_JIS",    "EUC-KR",
    "replacement",  "UTF-16BE",     "UTF-16LE",       "x-user-defined",
};
// clang-format on

}  // namespace

std::optional<encoding> get_encoding(std::string_view label) noexcept {
  label = infra::strip_leading_and_trailing_ascii_whitespace(label);
  if (label.empty() || label.size() > detail::max_label_length) return std::nullopt;

  // ASCII lower case only: "get an encoding" must not fold non-ASCII letters.
  std::array<char, detail::max_label_length> folded{};
  for (std::size_t i = 0; i < label.size(); ++i) {
    folded[i] = infra::to_ascii_lower(label[i]);
  }
  std::string_view const key(folded.data(), label.size());

  const auto* const end = detail::label_table + detail::label_count;
  const auto* const it = std::lower_bound(
      detail::label_table, end, key,
      [](detail::label_entry const& e, std::string_view k) { return e.label < k; });
  if (it == end || it->label != key) return std::nullopt;
  return it->target;
}

std::string_view name(encoding e) noexcept { return names[static_cast<std::size_t>(e)]; }

}  // namespace encoding
