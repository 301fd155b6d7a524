// WHATWG HTML, 13.2.6.4.9 The "in table" insertion mode, with foster
// parenting for content that tables do not hold.
#include "tree_builder/tree_builder.h"

namespace html {

void tree_builder::in_table(tree_token& t) {
  switch (t.kind) {
    case token_kind::characters: {
      node_id c = open_.current_node();
      // Text directly inside table structure is gathered in `in_table_text`. The pending buffer is
      // reset first and `mode_` is saved so that mode can return to it. Other current nodes send
      // the text to the anything-else path.
      if (is_html(c, tag::table) || is_html(c, tag::tbody) || is_html(c, tag::template_) ||
          is_html(c, tag::tfoot) || is_html(c, tag::thead) || is_html(c, tag::tr)) {
        pending_table_text_.characters.clear();
        pending_table_text_.has_non_space = false;
        original_mode_ = mode_;
        reprocess(insertion_mode::in_table_text, t);
        return;
      }
      break;
    }
    case token_kind::comment: insert_comment(t.data); return;
    case token_kind::doctype: parse_error(parse_error_code::unexpected_doctype); return;
    case token_kind::start_tag:
      switch (t.id) {
        case tag::caption:
          // Clearing back to the table context first makes the caption a child of the table, not
          // of some open descendant.
          open_.clear_back_to_table_context();
          active_.insert_marker();
          insert_html_element(t);
          mode_ = insertion_mode::in_caption;
          return;
        case tag::colgroup:
          open_.clear_back_to_table_context();
          insert_html_element(t);
          mode_ = insertion_mode::in_column_group;
          return;
        case tag::col:
          open_.clear_back_to_table_context();
          // A bare `<col>` gets an implied colgroup, then is replayed in `in_column_group`, which
          // inserts it there.
          insert_element_named(tag::colgroup);
          reprocess(insertion_mode::in_column_group, t);
          return;
        case tag::tbody:
        case tag::tfoot:
        case tag::thead:
          open_.clear_back_to_table_context();
          insert_html_element(t);
          mode_ = insertion_mode::in_table_body;
          return;
        case tag::td:
        case tag::th:
        case tag::tr:
          open_.clear_back_to_table_context();
          // A cell or row with no section gets an implied tbody, and the token is then replayed in
          // `in_table_body`.
          insert_element_named(tag::tbody);
          reprocess(insertion_mode::in_table_body, t);
          return;
        case tag::table:
          parse_error(parse_error_code::misnested_tag);
          // A nested `<table>` acts as `</table>` followed by the same start tag. With no table in
          // scope, only the error is reported.
          if (!open_.has_in_table_scope(tag::table)) return;
          open_.pop_until(tag::table);
          reset_insertion_mode();
          // `reset_insertion_mode` runs first so `process` handles the new table in the mode that
          // fits the stack after the pop.
          process(t);
          return;
        case tag::style:
        case tag::script:
        case tag::template_: in_head(t); return;
        case tag::input:
          // Only an input with a hidden type stays inside the table as a void element. Other
          // inputs go to the anything-else path and are fostered.
          if (!has_hidden_type(t)) break;
          parse_error(parse_error_code::unexpected_start_tag);
          insert_html_element(t);
          open_.pop();
          acknowledge_self_closing();
          return;
        case tag::form:
          parse_error(parse_error_code::unexpected_start_tag);
          // The form is dropped while a template is open or `form_element_` is set. Otherwise it
          // is recorded in `form_element_` and popped at once, so it holds no children.
          if (open_.has(tag::template_) || form_element_ != no_node) return;
          form_element_ = insert_html_element(t);
          open_.pop();
          return;
        default: break;
      }
      break;
    case token_kind::end_tag:
      switch (t.id) {
        case tag::table:
          // `</table>` pops through the table and then picks the mode from what remains on the
          // stack.
          if (ignored_unless(open_.has_in_table_scope(tag::table))) return;
          open_.pop_until(tag::table);
          reset_insertion_mode();
          return;
        case tag::body:
        case tag::caption:
        case tag::col:
        case tag::colgroup:
        case tag::html:
        case tag::tbody:
        case tag::td:
        case tag::tfoot:
        case tag::th:
        case tag::thead:
        case tag::tr: parse_error(parse_error_code::unexpected_end_tag); return;
        case tag::template_: in_head(t); return;
        default: break;
      }
      break;
    case token_kind::end_of_file: in_body(t); return;
  }
  in_table_anything_else(t);
}

// "Anything else": a parse error, and the token goes through "in body" with
// foster parenting on.
void tree_builder::in_table_anything_else(tree_token& t) {
  // Each kind of token reports its own error code here. End of file never arrives, because
  // `in_table` passes it to `in_body`.
  switch (t.kind) {
    case token_kind::characters:
      // Pending table text is a copy; the error is where its first
      // character other than white space was.
      parse_error(parse_error_code::unexpected_character_in_table,
                  t.data.data() == pending_table_text_.characters.data()
                      ? pending_table_text_.first_non_space
                      : t.data.data() + leading_whitespace(t.data));
      break;
    case token_kind::start_tag: parse_error(parse_error_code::unexpected_start_tag); break;
    default:
      parse_error(parse_error_code::unexpected_end_tag);
      break;  // "in table" hands on the end of file
  }
  // The flag is set only for this one `in_body` call and cleared right after. Anything `in_body`
  // inserts meanwhile is foster-parented.
  foster_parenting_ = true;
  in_body(t);
  foster_parenting_ = false;
}

}  // namespace html
