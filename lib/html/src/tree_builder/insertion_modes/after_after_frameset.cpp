// WHATWG HTML, 13.2.6.4.21 The "after after frameset" insertion mode.
#include "tree_builder/tree_builder.h"

namespace html {

void tree_builder::after_after_frameset(tree_token& t) {
  switch (t.kind) {
    case token_kind::comment: insert_comment(t.data, {doc_.root(), no_node}); return;
    case token_kind::doctype: in_body(t); return;
    case token_kind::characters: {
      // White space goes through "in body"; every other character is an
      // error and ignored.
      std::string scratch;
      std::string_view whitespace = whitespace_only(t.data, scratch);
      if (!whitespace.empty()) {
        tree_token w = t;
        w.data = whitespace;
        in_body(w);
      }
      return;
    }
    case token_kind::start_tag:
      switch (t.id) {
        case tag::html: in_body(t); return;
        case tag::noframes: in_head(t); return;
        default: break;
      }
      break;
    case token_kind::end_of_file: stopped_ = true; return;
    default: break;
  }
  // Anything else.
  unexpected_token(t);
}

}  // namespace html
