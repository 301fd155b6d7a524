// WHATWG HTML, 13.2.6.4.16 The "in template" insertion mode.
#include "tree_builder/tree_builder.h"

namespace html {

void tree_builder::in_template(tree_token& t) {
  // Replaces the current template insertion mode with m and reprocesses the token in m; for
  // example, a tr directly in a template makes its contents parse as a table body.
  auto switch_to = [this, &t](insertion_mode m) {
    template_modes_.pop_back();
    template_modes_.push_back(m);
    reprocess(m, t);
  };
  switch (t.kind) {
    case token_kind::characters:
    case token_kind::comment:
    case token_kind::doctype: in_body(t); return;
    case token_kind::start_tag:
      switch (t.id) {
        case tag::base:
        case tag::basefont:
        case tag::bgsound:
        case tag::link:
        case tag::meta:
        case tag::noframes:
        case tag::script:
        case tag::style:
        case tag::template_:
        case tag::title: in_head(t); return;
        case tag::caption:
        case tag::colgroup:
        case tag::tbody:
        case tag::tfoot:
        case tag::thead: switch_to(insertion_mode::in_table); return;
        case tag::col: switch_to(insertion_mode::in_column_group); return;
        case tag::tr: switch_to(insertion_mode::in_table_body); return;
        case tag::td:
        case tag::th: switch_to(insertion_mode::in_row); return;
        // Any other start tag, such as div, makes the template contents parse as body content.
        default: switch_to(insertion_mode::in_body); return;
      }
    case token_kind::end_tag:
      if (t.id == tag::template_) {
        in_head(t);
        return;
      }
      // End tags other than template are reported and ignored.
      parse_error(parse_error_code::unexpected_end_tag);
      return;
    case token_kind::end_of_file:
      // End of file with no template open ends parsing.
      if (!open_.has(tag::template_)) {
        stopped_ = true;
        return;
      }
      parse_error(parse_error_code::unclosed_element);
      // Otherwise the template is closed and its formatting entries are cleared, its mode is
      // dropped and end of file is processed again, which repeats once for each template still
      // open.
      open_.pop_until(tag::template_);
      active_.clear_to_last_marker();
      template_modes_.pop_back();
      reset_insertion_mode();
      process(t);
      return;
  }
}

}  // namespace html
