// WHATWG HTML, 13.2.6.4.5 The "in head noscript" insertion mode.
#include "tree_builder/tree_builder.h"

namespace html {

void tree_builder::in_head_noscript(tree_token& t) {
  switch (t.kind) {
    case token_kind::doctype: parse_error(parse_error_code::unexpected_doctype); return;
    case token_kind::start_tag:
      switch (t.id) {
        case tag::html: in_body(t); return;
        case tag::basefont:
        case tag::bgsound:
        case tag::link:
        case tag::meta:
        case tag::noframes:
        case tag::style: in_head(t); return;
        case tag::head:
        case tag::noscript: parse_error(parse_error_code::unexpected_start_tag); return;
        default: break;
      }
      break;
    case token_kind::end_tag:
      if (t.id == tag::noscript) {
        // `</noscript>` pops the current node and returns to `in_head`.
        open_.pop();
        mode_ = insertion_mode::in_head;
        return;
      }
      if (t.id != tag::br) {
        parse_error(parse_error_code::unexpected_end_tag);
        return;
      }
      break;
    case token_kind::characters:
      // Leading white space is handled by the `in_head` rules. Other characters reach the
      // anything-else steps.
      if (process_leading_whitespace(insertion_mode::in_head, t)) return;
      break;
    case token_kind::comment: in_head(t); return;
    case token_kind::end_of_file: break;
  }
  // Anything else.
  unexpected_token(t);
  // End of file, `</br>` and any other token that reaches here are an error. The noscript element
  // is popped and the token is replayed in `in_head`.
  open_.pop();
  reprocess(insertion_mode::in_head, t);
}

}  // namespace html
