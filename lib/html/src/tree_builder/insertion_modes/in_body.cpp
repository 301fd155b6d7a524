// WHATWG HTML, 13.2.6.4.7 The "in body" insertion mode. The select, option
// and optgroup rules are in in_select.cpp.
#include <cstring>

#include "tree_builder/tag_sets.h"
#include "tree_builder/tree_builder.h"

namespace html {

void tree_builder::in_body(tree_token& t) {
  switch (t.kind) {
    case token_kind::characters: in_body_characters(t); return;
    case token_kind::comment: insert_comment(t.data); return;
    case token_kind::doctype: parse_error(parse_error_code::unexpected_doctype); return;
    case token_kind::start_tag: in_body_start_tag(t); return;
    case token_kind::end_tag: in_body_end_tag(t); return;
    case token_kind::end_of_file: in_body_end_of_file(t); return;
  }
}

void tree_builder::in_body_characters(tree_token& t) {
  std::string_view rest = t.data;
  while (!rest.empty()) {
    // U+0000 is a parse error and dropped; the runs between are inserted.
    const void* nul = std::memchr(rest.data(), '\0', rest.size());
    std::size_t len = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - rest.data())
                          : rest.size();
    if (len != 0) {
      std::string_view run = rest.substr(0, len);
      reconstruct_active_formatting();
      insert_characters(run);
      if (frameset_ok_ && !all_whitespace(run)) frameset_ok_ = false;
    }
    if (!nul) break;
    parse_error(parse_error_code::unexpected_null_character, rest.data() + len);
    rest.remove_prefix(len + 1);
  }
}

void tree_builder::in_body_end_of_file(tree_token& t) {
  if (!template_modes_.empty()) {
    in_template(t);
    return;
  }
  check_for_unclosed_elements();
  stopped_ = true;
}

// Start tags that close an open p in button scope and insert a block.
bool tree_builder::in_body_start_block(tree_token& t) {
  switch (t.id) {
    case tag::address:
    case tag::article:
    case tag::aside:
    case tag::blockquote:
    case tag::center:
    case tag::details:
    case tag::dialog:
    case tag::dir:
    case tag::div:
    case tag::dl:
    case tag::fieldset:
    case tag::figcaption:
    case tag::figure:
    case tag::footer:
    case tag::header:
    case tag::hgroup:
    case tag::main:
    case tag::menu:
    case tag::nav:
    case tag::ol:
    case tag::p:
    case tag::search:
    case tag::section:
    case tag::summary:
    case tag::ul:
      if (has_in_button_scope(tag::p)) close_p_element();
      insert_html_element(t);
      return true;
    case tag::h1:
    case tag::h2:
    case tag::h3:
    case tag::h4:
    case tag::h5:
    case tag::h6: {
      if (has_in_button_scope(tag::p)) close_p_element();
      const node_record& c = rec(current_node());
      if (c.ns == element_namespace::html && tag_sets::is_heading(c.name_tag)) {
        parse_error(parse_error_code::misnested_tag);
        pop_open();
      }
      insert_html_element(t);
      return true;
    }
    case tag::pre:
    case tag::listing:
      if (has_in_button_scope(tag::p)) close_p_element();
      insert_html_element(t);
      skip_next_newline_ = true;
      frameset_ok_ = false;
      return true;
    case tag::form:
      if (form_element_ != no_node && open_count(tag::template_) == 0) {
        parse_error(parse_error_code::unexpected_start_tag);
        return true;
      }
      if (has_in_button_scope(tag::p)) close_p_element();
      {
        node_id form = insert_html_element(t);
        if (open_count(tag::template_) == 0) form_element_ = form;
      }
      return true;
    case tag::li:
    case tag::dd:
    case tag::dt: {
      frameset_ok_ = false;
      for (std::size_t i = open_.size(); i-- > 0;) {
        node_id node = open_[i];
        const node_record& r = rec(node);
        bool match = r.ns == element_namespace::html &&
                     (t.id == tag::li ? r.name_tag == tag::li
                                      : (r.name_tag == tag::dd || r.name_tag == tag::dt));
        if (match) {
          tag name = r.name_tag;
          generate_implied_end_tags(name);
          if (!is_html(current_node(), name)) parse_error(parse_error_code::misnested_tag);
          pop_until(name);
          break;
        }
        if (is_special(node) && !(r.ns == element_namespace::html &&
                                  (r.name_tag == tag::address || r.name_tag == tag::div ||
                                   r.name_tag == tag::p))) {
          break;
        }
      }
      if (has_in_button_scope(tag::p)) close_p_element();
      insert_html_element(t);
      return true;
    }
    case tag::plaintext:
      if (has_in_button_scope(tag::p)) close_p_element();
      insert_html_element(t);
      tok_.set_state(tokenizer_state::plaintext);
      return true;
    default: return false;
  }
}

void tree_builder::in_body_start_tag(tree_token& t) {
  if (in_body_start_block(t)) return;
  if (in_body_select_start_tag(t)) return;
  switch (t.id) {
    case tag::html:
      parse_error(parse_error_code::unexpected_start_tag);
      if (open_count(tag::template_) != 0) return;
      add_missing_attributes(open_.front(), t.attributes);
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
    case tag::title: in_head(t); return;
    case tag::body:
      parse_error(parse_error_code::unexpected_start_tag);
      if (open_.size() < 2 || !is_html(open_[1], tag::body) || open_count(tag::template_) != 0) return;
      frameset_ok_ = false;
      add_missing_attributes(open_[1], t.attributes);
      return;
    case tag::frameset:
      parse_error(parse_error_code::unexpected_start_tag);
      if (open_.size() < 2 || !is_html(open_[1], tag::body) || !frameset_ok_) return;
      detach(open_[1]);
      while (open_.size() > 1) pop_open();
      insert_html_element(t);
      mode_ = insertion_mode::in_frameset;
      return;
    case tag::button:
      if (has_in_scope(tag::button)) {
        parse_error(parse_error_code::misnested_tag);
        generate_implied_end_tags();
        pop_until(tag::button);
      }
      reconstruct_active_formatting();
      insert_html_element(t);
      frameset_ok_ = false;
      return;
    case tag::a: {
      node_id a = active_after_last_marker(tag::a);
      if (a != no_node) {
        parse_error(parse_error_code::misnested_tag);
        tree_token end = t;
        end.kind = token_kind::end_tag;
        if (!adoption_agency(end)) any_other_end_tag(end);
        remove_active(a);
        remove_open(a);
      }
      reconstruct_active_formatting();
      push_active_formatting(insert_html_element(t));
      return;
    }
    case tag::b:
    case tag::big:
    case tag::code:
    case tag::em:
    case tag::font:
    case tag::i:
    case tag::s:
    case tag::small:
    case tag::strike:
    case tag::strong:
    case tag::tt:
    case tag::u:
      reconstruct_active_formatting();
      push_active_formatting(insert_html_element(t));
      return;
    case tag::nobr:
      reconstruct_active_formatting();
      if (has_in_scope(tag::nobr)) {
        parse_error(parse_error_code::misnested_tag);
        tree_token end = t;
        end.kind = token_kind::end_tag;
        if (!adoption_agency(end)) any_other_end_tag(end);
        reconstruct_active_formatting();
      }
      push_active_formatting(insert_html_element(t));
      return;
    case tag::applet:
    case tag::marquee:
    case tag::object:
      reconstruct_active_formatting();
      insert_html_element(t);
      insert_marker();
      frameset_ok_ = false;
      return;
    case tag::table:
      if (st_.mode != quirks_mode::quirks && has_in_button_scope(tag::p)) close_p_element();
      insert_html_element(t);
      frameset_ok_ = false;
      mode_ = insertion_mode::in_table;
      return;
    case tag::area:
    case tag::br:
    case tag::embed:
    case tag::img:
    case tag::keygen:
    case tag::wbr:
      reconstruct_active_formatting();
      insert_html_element(t);
      pop_open();
      acknowledge_self_closing();
      frameset_ok_ = false;
      return;
    case tag::input: {
      reconstruct_active_formatting();
      insert_html_element(t);
      pop_open();
      acknowledge_self_closing();
      if (!has_hidden_type(t)) frameset_ok_ = false;
      return;
    }
    case tag::param:
    case tag::source:
    case tag::track:
      insert_html_element(t);
      pop_open();
      acknowledge_self_closing();
      return;
    case tag::image:
      parse_error(parse_error_code::unexpected_start_tag);
      t.id = tag::img;
      t.name = "img";
      process(t);
      return;
    case tag::textarea:
      insert_html_element(t);
      skip_next_newline_ = true;
      tok_.set_state(tokenizer_state::rcdata);
      original_mode_ = mode_;
      frameset_ok_ = false;
      mode_ = insertion_mode::text;
      return;
    case tag::xmp:
      if (has_in_button_scope(tag::p)) close_p_element();
      reconstruct_active_formatting();
      frameset_ok_ = false;
      start_raw_text(t, tokenizer_state::rawtext);
      return;
    case tag::iframe:
      frameset_ok_ = false;
      start_raw_text(t, tokenizer_state::rawtext);
      return;
    case tag::noembed: start_raw_text(t, tokenizer_state::rawtext); return;
    case tag::noscript:
      if (scripting_) {
        start_raw_text(t, tokenizer_state::rawtext);
        return;
      }
      break;
    case tag::rb:
    case tag::rtc:
      if (has_in_scope(tag::ruby)) {
        generate_implied_end_tags();
        if (!is_html(current_node(), tag::ruby)) parse_error(parse_error_code::misnested_tag);
      }
      insert_html_element(t);
      return;
    case tag::rp:
    case tag::rt:
      if (has_in_scope(tag::ruby)) {
        generate_implied_end_tags(tag::rtc);
        if (!is_html(current_node(), tag::rtc) && !is_html(current_node(), tag::ruby))
          parse_error(parse_error_code::misnested_tag);
      }
      insert_html_element(t);
      return;
    case tag::math:
    case tag::svg: {
      reconstruct_active_formatting();
      element_namespace ns = t.id == tag::math ? element_namespace::mathml : element_namespace::svg;
      node_id n = insert_foreign_element(t, ns);
      if (ns == element_namespace::mathml) {
        adjust_mathml_attributes(n);
      } else {
        adjust_svg_attributes(n);
      }
      adjust_foreign_attributes(n);
      if (t.self_closing) {
        pop_open();
        acknowledge_self_closing();
      }
      return;
    }
    case tag::caption:
    case tag::col:
    case tag::colgroup:
    case tag::frame:
    case tag::head:
    case tag::tbody:
    case tag::td:
    case tag::tfoot:
    case tag::th:
    case tag::thead:
    case tag::tr: parse_error(parse_error_code::unexpected_start_tag); return;
    default: break;
  }
  // Any other start tag.
  reconstruct_active_formatting();
  insert_html_element(t);
}

void tree_builder::in_body_end_tag(tree_token& t) {
  if (in_body_select_end_tag(t)) return;
  switch (t.id) {
    case tag::template_: in_head(t); return;
    case tag::body:
    case tag::html:
      if (!has_in_scope(tag::body)) {
        parse_error(parse_error_code::unexpected_end_tag);
        return;
      }
      check_for_unclosed_elements();
      mode_ = insertion_mode::after_body;
      if (t.id == tag::html) process(t);
      return;
    case tag::address:
    case tag::article:
    case tag::aside:
    case tag::blockquote:
    case tag::button:
    case tag::center:
    case tag::details:
    case tag::dialog:
    case tag::dir:
    case tag::div:
    case tag::dl:
    case tag::fieldset:
    case tag::figcaption:
    case tag::figure:
    case tag::footer:
    case tag::header:
    case tag::hgroup:
    case tag::listing:
    case tag::main:
    case tag::menu:
    case tag::nav:
    case tag::ol:
    case tag::pre:
    case tag::search:
    case tag::section:
    case tag::summary:
    case tag::ul:
      if (!has_in_scope(t.id)) {
        parse_error(parse_error_code::unexpected_end_tag);
        return;
      }
      generate_implied_end_tags();
      if (!is_html(current_node(), t.id)) parse_error(parse_error_code::misnested_tag);
      pop_until(t.id);
      return;
    case tag::form:
      if (open_count(tag::template_) == 0) {
        node_id node = form_element_;
        form_element_ = no_node;
        if (node == no_node || !has_node_in_scope(node)) {
          parse_error(parse_error_code::unexpected_end_tag);
          return;
        }
        generate_implied_end_tags();
        if (current_node() != node) parse_error(parse_error_code::misnested_tag);
        remove_open(node);
      } else {
        if (!has_in_scope(tag::form)) {
          parse_error(parse_error_code::unexpected_end_tag);
          return;
        }
        generate_implied_end_tags();
        if (!is_html(current_node(), tag::form)) parse_error(parse_error_code::misnested_tag);
        pop_until(tag::form);
      }
      return;
    case tag::p:
      if (!has_in_button_scope(tag::p)) {
        parse_error(parse_error_code::unexpected_end_tag);
        insert_element_named(tag::p);
      }
      close_p_element();
      return;
    case tag::li:
      if (!has_in_list_item_scope(tag::li)) {
        parse_error(parse_error_code::unexpected_end_tag);
        return;
      }
      generate_implied_end_tags(tag::li);
      if (!is_html(current_node(), tag::li)) parse_error(parse_error_code::misnested_tag);
      pop_until(tag::li);
      return;
    case tag::dd:
    case tag::dt:
      if (!has_in_scope(t.id)) {
        parse_error(parse_error_code::unexpected_end_tag);
        return;
      }
      generate_implied_end_tags(t.id);
      if (!is_html(current_node(), t.id)) parse_error(parse_error_code::misnested_tag);
      pop_until(t.id);
      return;
    case tag::h1:
    case tag::h2:
    case tag::h3:
    case tag::h4:
    case tag::h5:
    case tag::h6:
      if (!has_heading_in_scope()) {
        parse_error(parse_error_code::unexpected_end_tag);
        return;
      }
      generate_implied_end_tags();
      if (!is_html(current_node(), t.id)) parse_error(parse_error_code::misnested_tag);
      while (!open_.empty()) {
        const node_record& r = rec(open_.back());
        bool heading = r.ns == element_namespace::html && tag_sets::is_heading(r.name_tag);
        pop_open();
        if (heading) break;
      }
      return;
    case tag::a:
    case tag::b:
    case tag::big:
    case tag::code:
    case tag::em:
    case tag::font:
    case tag::i:
    case tag::nobr:
    case tag::s:
    case tag::small:
    case tag::strike:
    case tag::strong:
    case tag::tt:
    case tag::u:
      if (!adoption_agency(t)) any_other_end_tag(t);
      return;
    case tag::applet:
    case tag::marquee:
    case tag::object:
      if (!has_in_scope(t.id)) {
        parse_error(parse_error_code::unexpected_end_tag);
        return;
      }
      generate_implied_end_tags();
      if (!is_html(current_node(), t.id)) parse_error(parse_error_code::misnested_tag);
      pop_until(t.id);
      clear_active_to_last_marker();
      return;
    case tag::br: {
      parse_error(parse_error_code::unexpected_end_tag);
      tree_token start;
      start.kind = token_kind::start_tag;
      start.id = tag::br;
      start.name = "br";
      in_body_start_tag(start);
      return;
    }
    default: any_other_end_tag(t); return;
  }
}

// "Any other end tag" of "in body".
void tree_builder::any_other_end_tag(const tree_token& t) {
  // With no open element of that name the walk down the stack can only end
  // at a special element or the bottom, ignoring the token either way; skip
  // it, so that stray end tags under deep nesting stay cheap.
  if (!may_be_open(t.id, t.name)) {
    parse_error(parse_error_code::unexpected_end_tag);
    return;
  }
  for (std::size_t i = open_.size(); i-- > 0;) {
    node_id node = open_[i];
    const node_record& r = rec(node);
    bool same = r.ns == element_namespace::html &&
                (t.id != tag::unknown ? r.name_tag == t.id : r.str == t.name);
    if (same) {
      // Generate implied end tags, except for elements of this name.
      while (current_node() != node) {
        const node_record& c = rec(current_node());
        if (c.ns != element_namespace::html || !tag_sets::has(c.name_tag, tag_sets::implied_end) ||
            c.str == t.name) {
          break;
        }
        pop_open();
      }
      if (current_node() != node) parse_error(parse_error_code::misnested_tag);
      pop_until_node(node);
      return;
    }
    if (is_special(node)) {
      parse_error(parse_error_code::unexpected_end_tag);
      return;
    }
  }
}

}  // namespace html
