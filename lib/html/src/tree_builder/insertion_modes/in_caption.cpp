// WHATWG HTML, 13.2.6.4.11 The "in caption" insertion mode.
#include "tree_builder/tree_builder.h"

namespace html {

void tree_builder::in_caption(tree_token& t) {
  bool close = false, reprocess_after = false;
  if (t.kind == token_kind::end_tag) {
    switch (t.id) {
      case tag::caption: close = true; break;
      // `</table>` closes the caption and then goes through `process` again, so the same token
      // also closes the table. `</caption>` only closes the caption.
      case tag::table: close = reprocess_after = true; break;
      case tag::body:
      case tag::col:
      case tag::colgroup:
      case tag::html:
      case tag::tbody:
      case tag::td:
      case tag::tfoot:
      case tag::th:
      case tag::thead:
      case tag::tr: parse_error(parse_error_code::unexpected_end_tag); return;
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
      case tag::tr: close = reprocess_after = true; break;
      default: break;
    }
  }
  if (!close) {
    in_body(t);
    return;
  }
  // If no caption is in table scope, nothing is popped and the token is dropped as an error.
  if (!open_.has_in_table_scope(tag::caption)) {
    unexpected_token(t);
    return;
  }
  close_element(tag::caption);
  // This clears back to the marker that "in table" pushes before the caption, so formatting
  // elements opened inside the caption do not outlive it.
  active_.clear_to_last_marker();
  mode_ = insertion_mode::in_table;
  // `process` dispatches on `mode_`, so `mode_` must already be `in_table` when the token is
  // reprocessed.
  if (reprocess_after) process(t);
}

}  // namespace html
