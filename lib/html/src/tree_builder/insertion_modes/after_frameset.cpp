// WHATWG HTML, 13.2.6.4.19 The "after frameset" insertion mode.
#include "tree_builder/tree_builder.h"

namespace html {

void tree_builder::after_frameset(tree_token& t) {
  switch (t.kind) {
    case token_kind::characters: {
      std::string scratch;
      insert_characters(whitespace_only(t.data, scratch));
      return;
    }
    case token_kind::comment: insert_comment(t.data); return;
    case token_kind::doctype: parse_error(parse_error_code::unexpected_doctype); return;
    case token_kind::start_tag:
      switch (t.id) {
        case tag::html: in_body(t); return;
        case tag::noframes: in_head(t); return;
        default: break;
      }
      break;
    case token_kind::end_tag:
      if (t.id == tag::html) {
        mode_ = insertion_mode::after_after_frameset;
        return;
      }
      break;
    case token_kind::end_of_file: stopped_ = true; return;
  }
  // Anything else.
  unexpected_token(t);
}

}  // namespace html
