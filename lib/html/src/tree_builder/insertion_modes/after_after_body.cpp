// WHATWG HTML, 13.2.6.4.20 The "after after body" insertion mode.
#include "tree_builder/tree_builder.h"

namespace html {

void tree_builder::after_after_body(tree_token& t) {
  switch (t.kind) {
    case token_kind::comment: insert_comment(t.data, {doc_.root(), no_node}); return;
    case token_kind::doctype: in_body(t); return;
    case token_kind::characters:
      if (process_leading_whitespace(insertion_mode::in_body, t)) return;
      break;
    case token_kind::start_tag:
      if (t.id == tag::html) {
        in_body(t);
        return;
      }
      break;
    case token_kind::end_of_file: stopped_ = true; return;
    default: break;
  }
  // Anything else.
  unexpected_token(t);
  reprocess(insertion_mode::in_body, t);
}

}  // namespace html
