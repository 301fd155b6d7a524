// WHATWG HTML, 13.2.6.4.14 The "in row" insertion mode.
#include "tree_builder/tree_builder.h"

namespace html {

void tree_builder::in_row(tree_token& t) {
  // Most of the rules close the row first (when there is one in table
  // scope) and hand the token to "in table body".
  auto close_the_row = [this] {
    // Clearing back to the row context leaves the tr as the current node whenever one is in table
    // scope, so the pop removes that row.
    open_.clear_back_to_table_row_context();
    open_.pop();
  };
  if (t.kind == token_kind::start_tag) {
    switch (t.id) {
      case tag::th:
      case tag::td:
        open_.clear_back_to_table_row_context();
        insert_html_element(t);
        mode_ = insertion_mode::in_cell;
        // The marker bounds the cell's formatting elements. `in_cell` clears back to it when the
        // cell closes.
        active_.insert_marker();
        return;
      case tag::caption:
      case tag::col:
      case tag::colgroup:
      case tag::tbody:
      case tag::tfoot:
      case tag::thead:
      case tag::tr:
        // These tags end the open row and are replayed in `in_table_body`. For example, `<tr>`
        // inside a row closes it and then opens a sibling row.
        if (ignored_unless(open_.has_in_table_scope(tag::tr),
                           parse_error_code::unexpected_start_tag))
          return;
        close_the_row();
        reprocess(insertion_mode::in_table_body, t);
        return;
      default: break;
    }
  } else if (t.kind == token_kind::end_tag) {
    switch (t.id) {
      case tag::tr:
        if (ignored_unless(open_.has_in_table_scope(tag::tr))) return;
        close_the_row();
        // `</tr>` only closes the row; it is not replayed, so `mode_` is set directly.
        mode_ = insertion_mode::in_table_body;
        return;
      case tag::table:
        if (ignored_unless(open_.has_in_table_scope(tag::tr))) return;
        close_the_row();
        reprocess(insertion_mode::in_table_body, t);
        return;
      case tag::tbody:
      case tag::tfoot:
      case tag::thead:
        if (ignored_unless(open_.has_in_table_scope(t.id))) return;
        // If the section is in scope but no tr is, the token is dropped here without a further
        // error.
        if (!open_.has_in_table_scope(tag::tr)) return;
        close_the_row();
        reprocess(insertion_mode::in_table_body, t);
        return;
      case tag::body:
      case tag::caption:
      case tag::col:
      case tag::colgroup:
      case tag::html:
      case tag::td:
      case tag::th: parse_error(parse_error_code::unexpected_end_tag); return;
      default: break;
    }
  }
  // Everything else follows the `in_table` rules, including foster parenting for content a table
  // cannot hold.
  in_table(t);
}

}  // namespace html
