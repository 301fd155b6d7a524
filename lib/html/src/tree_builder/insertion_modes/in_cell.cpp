// WHATWG HTML, 13.2.6.4.15 The "in cell" insertion mode.
#include "tree_builder/tree_builder.h"

namespace html {

void tree_builder::in_cell(tree_token& t) {
  // "Close the cell".
  auto close_the_cell = [this] {
    open_.generate_implied_end_tags();
    if (!current_node_is(tag::td) && !current_node_is(tag::th))
      parse_error(parse_error_code::misnested_tag);
    open_.pop_until_one_of({tag::td, tag::th});
    active_.clear_to_last_marker();
    mode_ = insertion_mode::in_row;
  };
  if (t.kind == token_kind::end_tag) {
    switch (t.id) {
      case tag::td:
      case tag::th:
        // The cell named by the end tag must be in table scope. If it is not, `ignored_unless`
        // gates the token and it is dropped without closing anything.
        if (ignored_unless(open_.has_in_table_scope(t.id))) return;
        close_element(t.id);
        active_.clear_to_last_marker();
        mode_ = insertion_mode::in_row;
        return;
      case tag::body:
      case tag::caption:
      case tag::col:
      case tag::colgroup:
      case tag::html: parse_error(parse_error_code::unexpected_end_tag); return;
      case tag::table:
      case tag::tbody:
      case tag::tfoot:
      case tag::thead:
      case tag::tr:
        // Here the section or table named by the tag must be in scope, not the cell. For example,
        // `</tbody>` with no tbody open is dropped and the cell stays open.
        if (ignored_unless(open_.has_in_table_scope(t.id))) return;
        close_the_cell();
        // `close_the_cell` has set `mode_` to `in_row`, so the token is handled again there.
        // `</table>`, for example, then goes on to end the row.
        process(t);
        return;
      default: break;
    }
  } else if (t.kind == token_kind::start_tag) {
    switch (t.id) {
      case tag::caption:
      case tag::col:
      case tag::colgroup:
      case tag::tbody:
      case tag::td:
      case tag::tfoot:
      case tag::th:
      case tag::thead:
      case tag::tr:
        // Any td or th in table scope lets these start tags close the current cell, because
        // `close_the_cell` pops back to the nearest one.
        if (ignored_unless(open_.has_in_table_scope(tag::td) || open_.has_in_table_scope(tag::th),
                           parse_error_code::unexpected_start_tag)) {
          return;
        }
        close_the_cell();
        process(t);
        return;
      default: break;
    }
  }
  in_body(t);
}

}  // namespace html
