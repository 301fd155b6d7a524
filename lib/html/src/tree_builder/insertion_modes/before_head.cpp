// WHATWG HTML, 13.2.6.4.3 The "before head" insertion mode.
#include "tree_builder/tree_builder.h"

namespace html {

void tree_builder::before_head(tree_token& t) {
  switch (t.kind) {
    case token_kind::characters:
      t.data.remove_prefix(leading_whitespace(t.data));
      if (t.data.empty()) return;
      break;
    case token_kind::comment: insert_comment(t.data); return;
    case token_kind::doctype: parse_error(parse_error_code::unexpected_doctype); return;
    case token_kind::start_tag:
      if (t.id == tag::html) {
        in_body(t);
        return;
      }
      if (t.id == tag::head) {
        head_element_ = insert_html_element(t);
        mode_ = insertion_mode::in_head;
        return;
      }
      break;
    case token_kind::end_tag:
      // "head", "body", "html" and "br" act as anything else.
      if (ignored_unless(t.id == tag::head || t.id == tag::body || t.id == tag::html ||
                         t.id == tag::br)) {
        return;
      }
      break;
    case token_kind::end_of_file: break;
  }
  // Anything else.
  head_element_ = insert_element_named(tag::head);
  reprocess(insertion_mode::in_head, t);
}

}  // namespace html
