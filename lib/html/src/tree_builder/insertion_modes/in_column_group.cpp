// WHATWG HTML, 13.2.6.4.12 The "in column group" insertion mode.
#include "tree_builder/tree_builder.h"

namespace html {

void tree_builder::in_column_group(tree_token& t) {
  switch (t.kind) {
    case token_kind::characters:
      if (insert_leading_whitespace(t)) return;
      break;
    case token_kind::comment: insert_comment(t.data); return;
    case token_kind::doctype: parse_error(parse_error_code::unexpected_doctype); return;
    case token_kind::start_tag:
      switch (t.id) {
        case tag::html: in_body(t); return;
        case tag::col:
          insert_html_element(t);
          open_.pop();
          acknowledge_self_closing();
          return;
        case tag::template_: in_head(t); return;
        default: break;
      }
      break;
    case token_kind::end_tag:
      switch (t.id) {
        case tag::colgroup:
          if (ignored_unless(current_node_is(tag::colgroup))) return;
          open_.pop();
          mode_ = insertion_mode::in_table;
          return;
        case tag::col: parse_error(parse_error_code::unexpected_end_tag); return;
        case tag::template_: in_head(t); return;
        default: break;
      }
      break;
    case token_kind::end_of_file: in_body(t); return;
  }
  // Anything else.
  if (!current_node_is(tag::colgroup)) {
    if (t.kind != token_kind::characters) {
      unexpected_token(t);
      return;
    }
    // Each character is a token of its own: one that is not white space is
    // ignored, and the white space after it is inserted by the first rule.
    std::string scratch;
    insert_characters(whitespace_only(t.data, scratch));
    return;
  }
  open_.pop();
  reprocess(insertion_mode::in_table, t);
}

}  // namespace html
