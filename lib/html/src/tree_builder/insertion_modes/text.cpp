// WHATWG HTML, 13.2.6.2 Parsing elements that contain only text, and
// 13.2.6.4.8 The "text" insertion mode. Scripts are never run, so a script
// end tag just pops.
#include "tree_builder/tree_builder.h"

namespace html {

void tree_builder::start_raw_text(tree_token& t, tokenizer_state state) {
  insert_html_element(t);
  tok_.set_state(state);
  original_mode_ = mode_;
  mode_ = insertion_mode::text;
}

void tree_builder::text(tree_token& t) {
  switch (t.kind) {
    case token_kind::characters: insert_characters(t.data); return;
    case token_kind::end_of_file:
      parse_error(parse_error_code::unclosed_element);
      open_.pop();
      reprocess(original_mode_, t);
      return;
    case token_kind::end_tag:
      open_.pop();
      mode_ = original_mode_;
      return;
    default: return;  // the tokenizer's text states emit nothing else
  }
}

}  // namespace html
