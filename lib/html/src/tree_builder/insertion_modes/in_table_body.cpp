// WHATWG HTML, 13.2.6.4.13 The "in table body" insertion mode.
#include "tree_builder/tree_builder.h"

namespace html {

// The th, td and section-name start tags and the table end tag act only when some tbody, thead or
// tfoot is open in table scope; an end tag for a section must find that same name in scope.
void tree_builder::in_table_body(tree_token& t) {
  // Checks whether any of the three section elements is in table scope, since any one of them is
  // enough here.
  auto has_table_section_in_table_scope = [this] {
    return open_.has_in_table_scope(tag::tbody) || open_.has_in_table_scope(tag::thead) ||
           open_.has_in_table_scope(tag::tfoot);
  };
  if (t.kind == token_kind::start_tag) {
    switch (t.id) {
      case tag::tr:
        // Pops until the current node is tbody, thead, tfoot, template or html, so the new tr
        // becomes a child of the open section.
        open_.clear_back_to_table_body_context();
        insert_html_element(t);
        mode_ = insertion_mode::in_row;
        return;
      case tag::th:
      case tag::td:
        parse_error(parse_error_code::unexpected_start_tag);
        open_.clear_back_to_table_body_context();
        // A cell with no row first gets a tr with no source token, then is reprocessed "in row" so
        // that it lands inside that tr.
        insert_element_named(tag::tr);
        reprocess(insertion_mode::in_row, t);
        return;
      case tag::caption:
      case tag::col:
      case tag::colgroup:
      case tag::tbody:
      case tag::tfoot:
      case tag::thead:
        if (ignored_unless(has_table_section_in_table_scope(),
                           parse_error_code::unexpected_start_tag)) {
          return;
        }
        open_.clear_back_to_table_body_context();
        // After clearing, the section itself is popped and the token is reprocessed "in table";
        // for example, a second tbody start tag closes the first section and opens a new one.
        open_.pop();
        reprocess(insertion_mode::in_table, t);
        return;
      default: break;
    }
  } else if (t.kind == token_kind::end_tag) {
    switch (t.id) {
      case tag::tbody:
      case tag::tfoot:
      case tag::thead:
        // The end tag is consumed here: the section is popped and the mode changes without
        // reprocessing.
        if (ignored_unless(open_.has_in_table_scope(t.id))) return;
        open_.clear_back_to_table_body_context();
        open_.pop();
        mode_ = insertion_mode::in_table;
        return;
      case tag::table:
        if (ignored_unless(has_table_section_in_table_scope())) return;
        open_.clear_back_to_table_body_context();
        open_.pop();
        // The section is closed first, so that "in table" sees the table as its next element and
        // closes it.
        reprocess(insertion_mode::in_table, t);
        return;
      case tag::body:
      case tag::caption:
      case tag::col:
      case tag::colgroup:
      case tag::html:
      case tag::td:
      case tag::th:
      // Each of these end tags is reported and then dropped.
      case tag::tr: parse_error(parse_error_code::unexpected_end_tag); return;
      default: break;
    }
  }
  in_table(t);
}

}  // namespace html
