// WHATWG HTML, 13.2.6.4.6 The "after head" insertion mode.
#include "tree_builder/tree_builder.h"

namespace html {

void tree_builder::after_head(tree_token& t) {
  switch (t.kind) {
    case token_kind::characters:
      if (insert_leading_whitespace(t)) return;
      break;
    case token_kind::comment: insert_comment(t.data); return;
    case token_kind::doctype: parse_error(parse_error_code::unexpected_doctype); return;
    case token_kind::start_tag:
      switch (t.id) {
        case tag::html: in_body(t); return;
        case tag::body:
          insert_html_element(t);
          frameset_ok_ = false;
          mode_ = insertion_mode::in_body;
          return;
        case tag::frameset:
          insert_html_element(t);
          mode_ = insertion_mode::in_frameset;
          return;
        case tag::base:
        case tag::basefont:
        case tag::bgsound:
        case tag::link:
        case tag::meta:
        case tag::noframes:
        case tag::script:
        case tag::style:
        case tag::template_:
        case tag::title:
          parse_error(parse_error_code::unexpected_start_tag);
          open_.push(head_element_);
          in_head(t);
          open_.remove(head_element_);
          return;
        case tag::head: parse_error(parse_error_code::unexpected_start_tag); return;
        default: break;
      }
      break;
    case token_kind::end_tag:
      switch (t.id) {
        case tag::template_: in_head(t); return;
        case tag::body:
        case tag::html:
        case tag::br: break;
        default: parse_error(parse_error_code::unexpected_end_tag); return;
      }
      break;
    case token_kind::end_of_file: break;
  }
  // Anything else.
  insert_element_named(tag::body);
  reprocess(insertion_mode::in_body, t);
}

}  // namespace html
