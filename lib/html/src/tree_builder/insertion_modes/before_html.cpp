// WHATWG HTML, 13.2.6.4.2 The "before html" insertion mode.
#include "tree_builder/tree_builder.h"

namespace html {

void tree_builder::before_html(tree_token& t) {
  switch (t.kind) {
    case token_kind::doctype: parse_error(parse_error_code::unexpected_doctype); return;
    case token_kind::comment: insert_comment(t.data, {doc_.root(), no_node}); return;
    case token_kind::characters:
      t.data.remove_prefix(leading_whitespace(t.data));
      if (t.data.empty()) return;
      break;
    case token_kind::start_tag:
      if (t.id == tag::html) {
        node_id n = create_element_for_token(t, element_namespace::html);
        append_child(doc_.root(), n);
        open_.push(n);
        mode_ = insertion_mode::before_head;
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
  node_id n = create_element(tag::html, "html", element_namespace::html, {});
  append_child(doc_.root(), n);
  open_.push(n);
  reprocess(insertion_mode::before_head, t);
}

}  // namespace html
