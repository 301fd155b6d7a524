// WHATWG HTML, 13.2.6.4.4 "in head", 13.2.6.4.5 "in head noscript" and
// 13.2.6.4.6 "after head".
#include "tree_builder/tree_builder.h"

namespace html {

void tree_builder::in_head_start_template(tree_token& t) {
  insert_html_element(t);
  insert_marker();
  frameset_ok_ = false;
  mode_ = insertion_mode::in_template;
  template_modes_.push_back(insertion_mode::in_template);
}

void tree_builder::in_head_end_template(tree_token&) {
  if (open_count(tag::template_) == 0) {
    parse_error(parse_error_code::unexpected_end_tag);
    return;
  }
  generate_all_implied_end_tags_thoroughly();
  if (!is_html(current_node(), tag::template_)) parse_error(parse_error_code::misnested_tag);
  pop_until(tag::template_);
  clear_active_to_last_marker();
  template_modes_.pop_back();
  reset_insertion_mode();
}

void tree_builder::in_head(tree_token& t) {
  switch (t.kind) {
    case token_kind::characters: {
      std::size_t ws = leading_whitespace(t.data);
      insert_characters(t.data.substr(0, ws));
      t.data.remove_prefix(ws);
      if (t.data.empty()) return;
      break;
    }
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
          pop_open();
          acknowledge_self_closing();
          return;
        case tag::title: start_raw_text(t, tokenizer_state::rcdata); return;
        case tag::noscript:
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
        case tag::template_: in_head_start_template(t); return;
        case tag::head: parse_error(parse_error_code::unexpected_start_tag); return;
        default: break;
      }
      break;
    case token_kind::end_tag:
      switch (t.id) {
        case tag::head:
          pop_open();
          mode_ = insertion_mode::after_head;
          return;
        case tag::body:
        case tag::html:
        case tag::br: break;
        case tag::template_: in_head_end_template(t); return;
        default: parse_error(parse_error_code::unexpected_end_tag); return;
      }
      break;
    case token_kind::end_of_file: break;
  }
  // Anything else.
  pop_open();
  reprocess(insertion_mode::after_head, t);
}

void tree_builder::in_head_noscript(tree_token& t) {
  switch (t.kind) {
    case token_kind::doctype: parse_error(parse_error_code::unexpected_doctype); return;
    case token_kind::start_tag:
      switch (t.id) {
        case tag::html: in_body(t); return;
        case tag::basefont:
        case tag::bgsound:
        case tag::link:
        case tag::meta:
        case tag::noframes:
        case tag::style: in_head(t); return;
        case tag::head:
        case tag::noscript: parse_error(parse_error_code::unexpected_start_tag); return;
        default: break;
      }
      break;
    case token_kind::end_tag:
      if (t.id == tag::noscript) {
        pop_open();
        mode_ = insertion_mode::in_head;
        return;
      }
      if (t.id != tag::br) {
        parse_error(parse_error_code::unexpected_end_tag);
        return;
      }
      break;
    case token_kind::characters: {
      std::size_t ws = leading_whitespace(t.data);
      if (ws != 0) {
        tree_token w = t;
        w.data = t.data.substr(0, ws);
        in_head(w);
        t.data.remove_prefix(ws);
      }
      if (t.data.empty()) return;
      break;
    }
    case token_kind::comment: in_head(t); return;
    case token_kind::end_of_file: break;
  }
  // Anything else.
  unexpected_token(t);
  pop_open();
  reprocess(insertion_mode::in_head, t);
}

void tree_builder::after_head(tree_token& t) {
  switch (t.kind) {
    case token_kind::characters: {
      std::size_t ws = leading_whitespace(t.data);
      insert_characters(t.data.substr(0, ws));
      t.data.remove_prefix(ws);
      if (t.data.empty()) return;
      break;
    }
    case token_kind::comment: insert_comment(t.data); return;
    case token_kind::doctype: parse_error(parse_error_code::unexpected_doctype); return;
    case token_kind::start_tag:
      switch (t.id) {
        case tag::html: in_body(t); return;
        case tag::body:
          insert_html_element(t);
          frameset_ok_ = false;
          mode_ = insertion_mode::in_body;
          return;
        case tag::frameset:
          insert_html_element(t);
          mode_ = insertion_mode::in_frameset;
          return;
        case tag::base:
        case tag::basefont:
        case tag::bgsound:
        case tag::link:
        case tag::meta:
        case tag::noframes:
        case tag::script:
        case tag::style:
        case tag::template_:
        case tag::title: {
          parse_error(parse_error_code::unexpected_start_tag);
          push_open(head_element_);
          in_head(t);
          remove_open(head_element_);
          return;
        }
        case tag::head: parse_error(parse_error_code::unexpected_start_tag); return;
        default: break;
      }
      break;
    case token_kind::end_tag:
      switch (t.id) {
        case tag::template_: in_head(t); return;
        case tag::body:
        case tag::html:
        case tag::br: break;
        default: parse_error(parse_error_code::unexpected_end_tag); return;
      }
      break;
    case token_kind::end_of_file: break;
  }
  // Anything else.
  insert_element_named(tag::body);
  reprocess(insertion_mode::in_body, t);
}

}  // namespace html
