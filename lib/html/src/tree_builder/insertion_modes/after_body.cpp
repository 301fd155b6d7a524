// WHATWG HTML, 13.2.6.4.17 "after body", 13.2.6.4.18 "in frameset",
// 13.2.6.4.19 "after frameset", 13.2.6.4.20 "after after body" and
// 13.2.6.4.21 "after after frameset".
#include "tree_builder/tree_builder.h"

namespace html {

void tree_builder::after_body(tree_token& t) {
  switch (t.kind) {
    case token_kind::characters: {
      std::size_t ws = leading_whitespace(t.data);
      if (ws != 0) {
        tree_token w = t;
        w.data = t.data.substr(0, ws);
        in_body(w);
        t.data.remove_prefix(ws);
      }
      if (t.data.empty()) return;
      break;
    }
    case token_kind::comment:
      // As the last child of the first element on the stack (html).
      insert_comment(t.data, {open_.front(), no_node});
      return;
    case token_kind::doctype: parse_error(parse_error_code::unexpected_doctype); return;
    case token_kind::start_tag:
      if (t.id == tag::html) {
        in_body(t);
        return;
      }
      break;
    case token_kind::end_tag:
      if (t.id == tag::html) {
        if (context_ != no_node) {
          parse_error(parse_error_code::unexpected_end_tag);  // fragment case
          return;
        }
        mode_ = insertion_mode::after_after_body;
        return;
      }
      break;
    case token_kind::end_of_file: stopped_ = true; return;
  }
  unexpected_token(t);
  reprocess(insertion_mode::in_body, t);
}

void tree_builder::in_frameset(tree_token& t) {
  switch (t.kind) {
    case token_kind::characters: {
      std::string scratch;
      insert_characters(keep_whitespace(t.data, scratch, [this](const char* c) {
        parse_error(parse_error_code::unexpected_character, c);
      }));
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
          pop_open();
          acknowledge_self_closing();
          return;
        case tag::noframes: in_head(t); return;
        default: break;
      }
      break;
    case token_kind::end_tag:
      if (t.id == tag::frameset) {
        if (current_node() == open_.front()) {
          parse_error(parse_error_code::unexpected_end_tag);  // fragment case
          return;
        }
        pop_open();
        if (context_ == no_node && !is_html(current_node(), tag::frameset)) {
          mode_ = insertion_mode::after_frameset;
        }
        return;
      }
      break;
    case token_kind::end_of_file:
      if (current_node() != open_.front()) parse_error(parse_error_code::unclosed_element);
      stopped_ = true;
      return;
  }
  unexpected_token(t);
}

void tree_builder::after_frameset(tree_token& t) {
  switch (t.kind) {
    case token_kind::characters: {
      std::string scratch;
      insert_characters(keep_whitespace(t.data, scratch, [this](const char* c) {
        parse_error(parse_error_code::unexpected_character, c);
      }));
      return;
    }
    case token_kind::comment: insert_comment(t.data); return;
    case token_kind::doctype: parse_error(parse_error_code::unexpected_doctype); return;
    case token_kind::start_tag:
      if (t.id == tag::html) {
        in_body(t);
        return;
      }
      if (t.id == tag::noframes) {
        in_head(t);
        return;
      }
      break;
    case token_kind::end_tag:
      if (t.id == tag::html) {
        mode_ = insertion_mode::after_after_frameset;
        return;
      }
      break;
    case token_kind::end_of_file: stopped_ = true; return;
  }
  unexpected_token(t);
}

void tree_builder::after_after_body(tree_token& t) {
  switch (t.kind) {
    case token_kind::comment: insert_comment(t.data, {doc_.root(), no_node}); return;
    case token_kind::doctype: in_body(t); return;
    case token_kind::characters: {
      std::size_t ws = leading_whitespace(t.data);
      if (ws != 0) {
        tree_token w = t;
        w.data = t.data.substr(0, ws);
        in_body(w);
        t.data.remove_prefix(ws);
      }
      if (t.data.empty()) return;
      break;
    }
    case token_kind::start_tag:
      if (t.id == tag::html) {
        in_body(t);
        return;
      }
      break;
    case token_kind::end_of_file: stopped_ = true; return;
    default: break;
  }
  unexpected_token(t);
  reprocess(insertion_mode::in_body, t);
}

void tree_builder::after_after_frameset(tree_token& t) {
  switch (t.kind) {
    case token_kind::comment: insert_comment(t.data, {doc_.root(), no_node}); return;
    case token_kind::doctype: in_body(t); return;
    case token_kind::characters: {
      std::string scratch;
      std::string_view ws = keep_whitespace(t.data, scratch, [this](const char* c) {
        parse_error(parse_error_code::unexpected_character, c);
      });
      if (!ws.empty()) {
        tree_token w = t;
        w.data = ws;
        in_body(w);
      }
      return;
    }
    case token_kind::start_tag:
      if (t.id == tag::html) {
        in_body(t);
        return;
      }
      if (t.id == tag::noframes) {
        in_head(t);
        return;
      }
      break;
    case token_kind::end_of_file: stopped_ = true; return;
    default: break;
  }
  unexpected_token(t);
}

}  // namespace html
