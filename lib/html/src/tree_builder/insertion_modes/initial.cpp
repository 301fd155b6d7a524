// WHATWG HTML, 13.2.6.4.1 "initial", 13.2.6.4.2 "before html" and
// 13.2.6.4.3 "before head".
#include "tree_builder/tree_builder.h"

namespace html {

void tree_builder::initial(tree_token& t) {
  switch (t.kind) {
    case token_kind::characters:
      t.data.remove_prefix(leading_whitespace(t.data));
      if (t.data.empty()) return;
      break;
    case token_kind::comment: insert_comment(t.data, {doc_.root(), no_node}); return;
    case token_kind::doctype: {
      const token& d = *t.source;
      if (!d.has_name || d.name != "html" || d.has_public_id ||
          (d.has_system_id && d.system_id != "about:legacy-compat")) {
        parse_error(parse_error_code::non_conforming_doctype);
      }
      append_child(doc_.root(), create_doctype(d.has_name ? d.name : std::string_view{}, d.public_id, d.system_id));
      // This parser never parses an iframe srcdoc document.
      st_.mode = doctype_quirks(d);
      mode_ = insertion_mode::before_html;
      return;
    }
    default: break;
  }
  // Anything else.
  parse_error(parse_error_code::missing_doctype, t.kind == token_kind::characters ? t.data.data() : nullptr);
  st_.mode = quirks_mode::quirks;
  reprocess(insertion_mode::before_html, t);
}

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
        push_open(n);
        mode_ = insertion_mode::before_head;
        return;
      }
      break;
    case token_kind::end_tag:
      if (t.id != tag::head && t.id != tag::body && t.id != tag::html && t.id != tag::br) {
        parse_error(parse_error_code::unexpected_end_tag);
        return;
      }
      break;
    case token_kind::end_of_file: break;
  }
  node_id n = create_element(tag::html, "html", element_namespace::html, {});
  append_child(doc_.root(), n);
  push_open(n);
  reprocess(insertion_mode::before_head, t);
}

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
      if (t.id != tag::head && t.id != tag::body && t.id != tag::html && t.id != tag::br) {
        parse_error(parse_error_code::unexpected_end_tag);
        return;
      }
      break;
    case token_kind::end_of_file: break;
  }
  head_element_ = insert_element_named(tag::head);
  reprocess(insertion_mode::in_head, t);
}

}  // namespace html
