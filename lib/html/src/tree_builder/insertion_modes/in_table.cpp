// WHATWG HTML, 13.2.6.4.9 "in table" to 13.2.6.4.15 "in cell": the table
// insertion modes, with foster parenting for content that tables do not hold.
#include "tree_builder/tree_builder.h"

namespace html {

void tree_builder::clear_stack_back_to_table_context() {
  while (!is_html(current_node(), tag::table) && !is_html(current_node(), tag::template_) &&
         !is_html(current_node(), tag::html)) {
    pop_open();
  }
}

void tree_builder::clear_stack_back_to_table_body_context() {
  while (!is_html(current_node(), tag::tbody) && !is_html(current_node(), tag::tfoot) &&
         !is_html(current_node(), tag::thead) && !is_html(current_node(), tag::template_) &&
         !is_html(current_node(), tag::html)) {
    pop_open();
  }
}

void tree_builder::clear_stack_back_to_table_row_context() {
  while (!is_html(current_node(), tag::tr) && !is_html(current_node(), tag::template_) &&
         !is_html(current_node(), tag::html)) {
    pop_open();
  }
}

void tree_builder::in_table_anything_else(tree_token& t) {
  switch (t.kind) {
    case token_kind::characters:
      // Pending table text is a copy; the error is where its first
      // character other than white space was.
      parse_error(parse_error_code::unexpected_character_in_table,
                  t.data.data() == pending_table_text_.data() ? pending_table_text_at_
                                                              : t.data.data() + leading_whitespace(t.data));
      break;
    case token_kind::start_tag: parse_error(parse_error_code::unexpected_start_tag); break;
    default: parse_error(parse_error_code::unexpected_end_tag); break;  // "in table" hands on the end of file
  }
  foster_parenting_ = true;
  in_body(t);
  foster_parenting_ = false;
}

void tree_builder::in_table(tree_token& t) {
  switch (t.kind) {
    case token_kind::characters: {
      node_id c = current_node();
      if (is_html(c, tag::table) || is_html(c, tag::tbody) || is_html(c, tag::template_) ||
          is_html(c, tag::tfoot) || is_html(c, tag::thead) || is_html(c, tag::tr)) {
        pending_table_text_.clear();
        pending_table_text_has_non_space_ = false;
        original_mode_ = mode_;
        reprocess(insertion_mode::in_table_text, t);
        return;
      }
      break;
    }
    case token_kind::comment: insert_comment(t.data); return;
    case token_kind::doctype: parse_error(parse_error_code::unexpected_doctype); return;
    case token_kind::start_tag:
      switch (t.id) {
        case tag::caption:
          clear_stack_back_to_table_context();
          insert_marker();
          insert_html_element(t);
          mode_ = insertion_mode::in_caption;
          return;
        case tag::colgroup:
          clear_stack_back_to_table_context();
          insert_html_element(t);
          mode_ = insertion_mode::in_column_group;
          return;
        case tag::col:
          clear_stack_back_to_table_context();
          insert_element_named(tag::colgroup);
          reprocess(insertion_mode::in_column_group, t);
          return;
        case tag::tbody:
        case tag::tfoot:
        case tag::thead:
          clear_stack_back_to_table_context();
          insert_html_element(t);
          mode_ = insertion_mode::in_table_body;
          return;
        case tag::td:
        case tag::th:
        case tag::tr:
          clear_stack_back_to_table_context();
          insert_element_named(tag::tbody);
          reprocess(insertion_mode::in_table_body, t);
          return;
        case tag::table:
          parse_error(parse_error_code::misnested_tag);
          if (!has_in_table_scope(tag::table)) return;
          pop_until(tag::table);
          reset_insertion_mode();
          process(t);
          return;
        case tag::style:
        case tag::script:
        case tag::template_: in_head(t); return;
        case tag::input:
          if (!has_hidden_type(t)) break;
          parse_error(parse_error_code::unexpected_start_tag);
          insert_html_element(t);
          pop_open();
          acknowledge_self_closing();
          return;
        case tag::form:
          parse_error(parse_error_code::unexpected_start_tag);
          if (open_count(tag::template_) != 0 || form_element_ != no_node) return;
          form_element_ = insert_html_element(t);
          pop_open();
          return;
        default: break;
      }
      break;
    case token_kind::end_tag:
      switch (t.id) {
        case tag::table:
          if (!has_in_table_scope(tag::table)) {
            parse_error(parse_error_code::unexpected_end_tag);
            return;
          }
          pop_until(tag::table);
          reset_insertion_mode();
          return;
        case tag::body:
        case tag::caption:
        case tag::col:
        case tag::colgroup:
        case tag::html:
        case tag::tbody:
        case tag::td:
        case tag::tfoot:
        case tag::th:
        case tag::thead:
        case tag::tr: parse_error(parse_error_code::unexpected_end_tag); return;
        case tag::template_: in_head(t); return;
        default: break;
      }
      break;
    case token_kind::end_of_file: in_body(t); return;
  }
  in_table_anything_else(t);
}

void tree_builder::in_table_text(tree_token& t) {
  if (t.kind == token_kind::characters) {
    for (std::size_t i = 0; i != t.data.size(); ++i) {
      const char c = t.data[i];
      if (c == '\0') {
        parse_error(parse_error_code::unexpected_null_character, &t.data[i]);
        continue;
      }
      if (!pending_table_text_has_non_space_ && !infra::is_ascii_whitespace(c)) {
        pending_table_text_has_non_space_ = true;
        if (reporting_errors_) pending_table_text_at_ = tok_.error_position(&t.data[i]);
      }
      pending_table_text_.push_back(c);
    }
    return;
  }
  if (!pending_table_text_.empty()) {
    if (pending_table_text_has_non_space_) {
      // Reprocessed as "anything else" of "in table": foster parented.
      tree_token chars;
      chars.kind = token_kind::characters;
      chars.data = pending_table_text_;
      in_table_anything_else(chars);
    } else {
      insert_characters(pending_table_text_);
    }
  }
  pending_table_text_.clear();
  pending_table_text_has_non_space_ = false;
  reprocess(original_mode_, t);
}

void tree_builder::in_caption(tree_token& t) {
  bool close = false, reprocess_after = false;
  if (t.kind == token_kind::end_tag) {
    switch (t.id) {
      case tag::caption: close = true; break;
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
  if (!has_in_table_scope(tag::caption)) {
    unexpected_token(t);
    return;
  }
  generate_implied_end_tags();
  if (!is_html(current_node(), tag::caption)) parse_error(parse_error_code::misnested_tag);
  pop_until(tag::caption);
  clear_active_to_last_marker();
  mode_ = insertion_mode::in_table;
  if (reprocess_after) process(t);
}

void tree_builder::in_column_group(tree_token& t) {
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
        case tag::col:
          insert_html_element(t);
          pop_open();
          acknowledge_self_closing();
          return;
        case tag::template_: in_head(t); return;
        default: break;
      }
      break;
    case token_kind::end_tag:
      switch (t.id) {
        case tag::colgroup:
          if (!is_html(current_node(), tag::colgroup)) {
            parse_error(parse_error_code::unexpected_end_tag);
            return;
          }
          pop_open();
          mode_ = insertion_mode::in_table;
          return;
        case tag::col: parse_error(parse_error_code::unexpected_end_tag); return;
        case tag::template_: in_head(t); return;
        default: break;
      }
      break;
    case token_kind::end_of_file: in_body(t); return;
  }
  // Anything else.
  if (!is_html(current_node(), tag::colgroup)) {
    if (t.kind != token_kind::characters) {
      unexpected_token(t);
      return;
    }
    // Each character is a token of its own: one that is not white space is
    // ignored, and the white space after it is inserted by the first rule.
    std::string scratch;
    insert_characters(keep_whitespace(t.data, scratch, [this](const char* c) {
      parse_error(parse_error_code::unexpected_character, c);
    }));
    return;
  }
  pop_open();
  reprocess(insertion_mode::in_table, t);
}

void tree_builder::in_table_body(tree_token& t) {
  if (t.kind == token_kind::start_tag) {
    switch (t.id) {
      case tag::tr:
        clear_stack_back_to_table_body_context();
        insert_html_element(t);
        mode_ = insertion_mode::in_row;
        return;
      case tag::th:
      case tag::td:
        parse_error(parse_error_code::unexpected_start_tag);
        clear_stack_back_to_table_body_context();
        insert_element_named(tag::tr);
        reprocess(insertion_mode::in_row, t);
        return;
      case tag::caption:
      case tag::col:
      case tag::colgroup:
      case tag::tbody:
      case tag::tfoot:
      case tag::thead:
        if (!has_in_table_scope(tag::tbody) && !has_in_table_scope(tag::thead) &&
            !has_in_table_scope(tag::tfoot)) {
          parse_error(parse_error_code::unexpected_start_tag);
          return;
        }
        clear_stack_back_to_table_body_context();
        pop_open();
        reprocess(insertion_mode::in_table, t);
        return;
      default: break;
    }
  } else if (t.kind == token_kind::end_tag) {
    switch (t.id) {
      case tag::tbody:
      case tag::tfoot:
      case tag::thead:
        if (!has_in_table_scope(t.id)) {
          parse_error(parse_error_code::unexpected_end_tag);
          return;
        }
        clear_stack_back_to_table_body_context();
        pop_open();
        mode_ = insertion_mode::in_table;
        return;
      case tag::table:
        if (!has_in_table_scope(tag::tbody) && !has_in_table_scope(tag::thead) &&
            !has_in_table_scope(tag::tfoot)) {
          parse_error(parse_error_code::unexpected_end_tag);
          return;
        }
        clear_stack_back_to_table_body_context();
        pop_open();
        reprocess(insertion_mode::in_table, t);
        return;
      case tag::body:
      case tag::caption:
      case tag::col:
      case tag::colgroup:
      case tag::html:
      case tag::td:
      case tag::th:
      case tag::tr: parse_error(parse_error_code::unexpected_end_tag); return;
      default: break;
    }
  }
  in_table(t);
}

void tree_builder::in_row(tree_token& t) {
  if (t.kind == token_kind::start_tag) {
    switch (t.id) {
      case tag::th:
      case tag::td:
        clear_stack_back_to_table_row_context();
        insert_html_element(t);
        mode_ = insertion_mode::in_cell;
        insert_marker();
        return;
      case tag::caption:
      case tag::col:
      case tag::colgroup:
      case tag::tbody:
      case tag::tfoot:
      case tag::thead:
      case tag::tr:
        if (!has_in_table_scope(tag::tr)) {
          parse_error(parse_error_code::unexpected_start_tag);
          return;
        }
        clear_stack_back_to_table_row_context();
        pop_open();
        reprocess(insertion_mode::in_table_body, t);
        return;
      default: break;
    }
  } else if (t.kind == token_kind::end_tag) {
    switch (t.id) {
      case tag::tr:
        if (!has_in_table_scope(tag::tr)) {
          parse_error(parse_error_code::unexpected_end_tag);
          return;
        }
        clear_stack_back_to_table_row_context();
        pop_open();
        mode_ = insertion_mode::in_table_body;
        return;
      case tag::table:
        if (!has_in_table_scope(tag::tr)) {
          parse_error(parse_error_code::unexpected_end_tag);
          return;
        }
        clear_stack_back_to_table_row_context();
        pop_open();
        reprocess(insertion_mode::in_table_body, t);
        return;
      case tag::tbody:
      case tag::tfoot:
      case tag::thead:
        if (!has_in_table_scope(t.id)) {
          parse_error(parse_error_code::unexpected_end_tag);
          return;
        }
        if (!has_in_table_scope(tag::tr)) return;
        clear_stack_back_to_table_row_context();
        pop_open();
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
  in_table(t);
}

void tree_builder::close_the_cell() {
  generate_implied_end_tags();
  if (!is_html(current_node(), tag::td) && !is_html(current_node(), tag::th))
    parse_error(parse_error_code::misnested_tag);
  while (!open_.empty()) {
    bool cell = is_html(current_node(), tag::td) || is_html(current_node(), tag::th);
    pop_open();
    if (cell) break;
  }
  clear_active_to_last_marker();
  mode_ = insertion_mode::in_row;
}

void tree_builder::in_cell(tree_token& t) {
  if (t.kind == token_kind::end_tag) {
    switch (t.id) {
      case tag::td:
      case tag::th:
        if (!has_in_table_scope(t.id)) {
          parse_error(parse_error_code::unexpected_end_tag);
          return;
        }
        generate_implied_end_tags();
        if (!is_html(current_node(), t.id)) parse_error(parse_error_code::misnested_tag);
        pop_until(t.id);
        clear_active_to_last_marker();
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
        if (!has_in_table_scope(t.id)) {
          parse_error(parse_error_code::unexpected_end_tag);
          return;
        }
        close_the_cell();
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
        if (!has_in_table_scope(tag::td) && !has_in_table_scope(tag::th)) {
          parse_error(parse_error_code::unexpected_start_tag);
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
