// WHATWG HTML, 13.2.6.4.10 The "in table text" insertion mode.
#include "tree_builder/tree_builder.h"

namespace html {

void tree_builder::in_table_text(tree_token& t) {
  auto& pending = pending_table_text_;
  if (t.kind == token_kind::characters) {
    // NUL characters are reported and skipped; all other characters are buffered until a token
    // that is not characters arrives.
    for (std::size_t i = 0; i != t.data.size(); ++i) {
      const char c = t.data[i];
      if (c == '\0') {
        parse_error(parse_error_code::unexpected_null_character, &t.data[i]);
        continue;
      }
      if (!pending.has_non_space && !infra::is_ascii_whitespace(c)) {
        pending.has_non_space = true;
        // The position of the first non-whitespace character is computed only when errors are
        // being reported.
        if (reporting_errors_) pending.first_non_space = tok_.error_position(&t.data[i]);
      }
      pending.characters.push_back(c);
    }
    return;
  }
  if (!pending.characters.empty()) {
    // A single non-whitespace character sends the whole buffer, whitespace included, to foster
    // parenting; a buffer of only whitespace is inserted in place.
    if (pending.has_non_space) {
      // Reprocessed as "anything else" of "in table": foster parented.
      tree_token chars;
      chars.kind = token_kind::characters;
      chars.data = pending.characters;
      in_table_anything_else(chars);
    } else {
      insert_characters(pending.characters);
    }
  }
  // The buffer is reset before reprocessing, so the next run of table text starts empty.
  pending.characters.clear();
  pending.has_non_space = false;
  reprocess(original_mode_, t);
}

}  // namespace html
