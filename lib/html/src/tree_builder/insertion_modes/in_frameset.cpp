// WHATWG HTML, 13.2.6.4.18 The "in frameset" insertion mode.
#include "tree_builder/tree_builder.h"

namespace html {

void tree_builder::in_frameset(tree_token& t) {
  switch (t.kind) {
    case token_kind::characters: {
      std::string scratch;
      // Characters other than white space are dropped here; only the white space that
      // `whitespace_only` leaves in the text is inserted.
      insert_characters(whitespace_only(t.data, scratch));
      return;
    }
    case token_kind::comment: insert_comment(t.data); return;
    case token_kind::doctype: parse_error(parse_error_code::unexpected_doctype); return;
    case token_kind::start_tag:
      switch (t.id) {
        case tag::html: in_body(t); return;
        case tag::frameset: insert_html_element(t); return;
        case tag::frame:
          insert_html_element(t);
          open_.pop();
          acknowledge_self_closing();
          return;
        case tag::noframes: in_head(t); return;
        default: break;
      }
      break;
    case token_kind::end_tag:
      if (t.id == tag::frameset) {
        // If the current node is the first node on the stack, there is no frameset left to close.
        // That can only happen in the fragment case, so the tag is an error and is ignored.
        if (open_.current_node() == open_.first()) {
          parse_error(parse_error_code::unexpected_end_tag);  // fragment case
          return;
        }
        open_.pop();
        // The mode changes only for a full document, and only once the outermost frameset has been
        // popped. A nested frameset keeps the mode.
        if (context_ == no_node && !current_node_is(tag::frameset))
          mode_ = insertion_mode::after_frameset;
        return;
      }
      break;
    case token_kind::end_of_file:
      // An open frameset is reported at end of file, but parsing stops either way.
      if (open_.current_node() != open_.first()) parse_error(parse_error_code::unclosed_element);
      stopped_ = true;
      return;
  }
  // Anything else.
  unexpected_token(t);
}

}  // namespace html
