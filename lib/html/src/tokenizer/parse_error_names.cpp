// The spelling of each parse error code (13.2.2), from the one list in
// html/parse_error_codes.h; kept with the tokenizer that reports most of
// them, and tree construction shares the vocabulary.
#include <string_view>

#include "html/html.h"

namespace html {

namespace {

// Whether `name` is `member` with hyphens for its underscores, as every
// code's name is.
constexpr bool spells(std::string_view member, std::string_view name) {
  if (member.size() != name.size()) return false;
  for (std::size_t i = 0; i != name.size(); ++i) {
    if (name[i] != (member[i] == '_' ? '-' : member[i])) return false;
  }
  return true;
}

#define HTML_PARSE_ERROR(member, name) \
  static_assert(spells(#member, name), "the name of " #member " is not its member hyphenated");
#include "html/parse_error_codes.h"
#undef HTML_PARSE_ERROR

}  // namespace

std::string_view describe(parse_error_code code) {
  switch (code) {
#define HTML_PARSE_ERROR(member, name) \
  case parse_error_code::member: return name;
#include "html/parse_error_codes.h"
#undef HTML_PARSE_ERROR
  }
  return "unknown-parse-error";
}

}  // namespace html
