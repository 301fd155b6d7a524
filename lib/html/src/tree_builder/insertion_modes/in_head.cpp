// WHATWG HTML, 13.2.6.4.4 The "in head" insertion mode.
#include "tree_builder/tree_builder.h"

namespace html {

void tree_builder::in_head(tree_token& t) {
  switch (t.kind) {
    case token_kind::characters:
      // If `insert_leading_whitespace` reports true, the token is finished. Otherwise the token
      // falls through to the anything-else steps at the end.
      if (insert_leading_whitespace(t)) return;
      break;
    case token_kind::comment: insert_comment(t.data); return;
    case token_kind::doctype: parse_error(parse_error_code::unexpected_doctype); return;
    case token_kind::start_tag:
      switch (t.id) {
        case tag::html: in_body(t); return;
        case tag::base:
        case tag::basefont:
        case tag::bgsound:
        case tag::link:
        case tag::meta:
          insert_html_element(t);
          // Void elements are pushed and popped at once, so they never become the current node and
          // get no children.
          open_.pop();
          acknowledge_self_closing();
          return;
        case tag::title: start_raw_text(t, tokenizer_state::rcdata); return;
        case tag::noscript:
          // With scripting off, noscript content is parsed as markup in its own mode. With
          // scripting on, the content is taken as raw text.
          if (!scripting_) {
            insert_html_element(t);
            mode_ = insertion_mode::in_head_noscript;
            return;
          }
          start_raw_text(t, tokenizer_state::rawtext);
          return;
        case tag::noframes:
        case tag::style: start_raw_text(t, tokenizer_state::rawtext); return;
        case tag::script: start_raw_text(t, tokenizer_state::script_data); return;
        case tag::template_:
          insert_html_element(t);
          active_.insert_marker();
          // The `template_modes_` entry pushed here is removed by the `</template>` branch below,
          // so the two stay paired. The marker likewise bounds the template's formatting elements.
          frameset_ok_ = false;
          mode_ = insertion_mode::in_template;
          template_modes_.push_back(insertion_mode::in_template);
          return;
        case tag::head: parse_error(parse_error_code::unexpected_start_tag); return;
        default: break;
      }
      break;
    case token_kind::end_tag:
      switch (t.id) {
        case tag::head:
          open_.pop();
          mode_ = insertion_mode::after_head;
          return;
        case tag::body:
        case tag::html:
        // `</body>`, `</html>` and `</br>` break to the anything-else steps, where head is popped
        // as if `</head>` had come first. Any other end tag is an error and is dropped.
        case tag::br: break;
        case tag::template_:
          if (!open_.has(tag::template_)) {
            parse_error(parse_error_code::unexpected_end_tag);
            return;
          }
          // Closing a template goes through all implied end tags and reports misnesting. It then
          // pops through the template, clears to its marker and drops its template mode. Only then
          // can `reset_insertion_mode` choose a mode from the shorter stack.
          open_.generate_all_implied_end_tags_thoroughly();
          if (!current_node_is(tag::template_)) parse_error(parse_error_code::misnested_tag);
          open_.pop_until(tag::template_);
          active_.clear_to_last_marker();
          template_modes_.pop_back();
          reset_insertion_mode();
          return;
        default: parse_error(parse_error_code::unexpected_end_tag); return;
      }
      break;
    case token_kind::end_of_file: break;
  }
  // Anything else.
  open_.pop();
  // Anything else, end of file included, pops the current node and replays the token in
  // `after_head`.
  reprocess(insertion_mode::after_head, t);
}

}  // namespace html
