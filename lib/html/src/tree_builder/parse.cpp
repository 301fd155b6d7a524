// The library's parse entry points.
#include <new>

#include "tree_builder/tree_builder.h"

namespace html {
namespace {
constexpr std::uint64_t max_input = (std::uint64_t{1} << 32) - 1;

std::string_view without_bom(std::string_view text) {
  // A U+FEFF at the very start is not content.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return text;
}
}  // namespace

std::expected<document, parse_error> parse_document(std::string_view text,
                                                    const parse_options& options) {
  if (text.size() > max_input) return std::unexpected(parse_error::input_too_large);
  try {
    document doc;
    {
      tree_builder builder(doc, without_bom(text), options.scripting, &options.on_error);
      builder.run_document();
    }
    return doc;
  } catch (const std::bad_alloc&) {
    return std::unexpected(parse_error::out_of_memory);
  }
}

std::expected<document, parse_error> parse_fragment(std::string_view text,
                                                    std::string_view context_local_name,
                                                    element_namespace context_ns,
                                                    const parse_options& options) {
  if (text.size() > max_input) return std::unexpected(parse_error::input_too_large);
  try {
    document doc;
    // A fragment is a string (13.2.8, as innerHTML hands it over), not bytes
    // being decoded: a leading U+FEFF is content, and skipping it would lose
    // it from markup whose text starts with one.
    {
      tree_builder builder(doc, text, options.scripting, &options.on_error);
      builder.run_fragment(context_local_name, context_ns);
    }
    return doc;
  } catch (const std::bad_alloc&) {
    return std::unexpected(parse_error::out_of_memory);
  }
}

}  // namespace html
