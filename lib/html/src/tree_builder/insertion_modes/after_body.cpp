// WHATWG HTML, 13.2.6.4.17 The "after body" insertion mode.
#include "tree_builder/tree_builder.h"

namespace html {

void tree_builder::after_body(tree_token& t) {
  switch (t.kind) {
    case token_kind::characters:
      if (process_leading_whitespace(insertion_mode::in_body, t)) return;
      break;
    case token_kind::comment:
      // As the last child of the first element on the stack (html).
      insert_comment(t.data, {open_.first(), no_node});
      return;
    case token_kind::doctype: parse_error(parse_error_code::unexpected_doctype); return;
    case token_kind::start_tag:
      if (t.id == tag::html) {
        in_body(t);
        return;
      }
      break;
    case token_kind::end_tag:
      if (t.id == tag::html) {
        if (context_ != no_node) {
          parse_error(parse_error_code::unexpected_end_tag);  // fragment case
          return;
        }
        mode_ = insertion_mode::after_after_body;
        return;
      }
      break;
    case token_kind::end_of_file: stopped_ = true; return;
  }
  // Anything else.
  unexpected_token(t);
  reprocess(insertion_mode::in_body, t);
}

}  // namespace html
