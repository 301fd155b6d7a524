// WHATWG HTML, 13.2.6.4.7 The "in body" insertion mode.
//
// tree_builder::in_body (at the end of this file) sends each kind of token
// to its rules. The start tag and end tag rules are a switch each, with the
// entries in the order the standard lists them; a rule of more than a few
// steps is a function of its own, named after the tags it is for, and the
// functions follow in the same order. They are the static members of
// in_body_rules, which reach the builder as `b`.
//
// The standard folded the former "in select" insertion mode into this one
// when select elements gained arbitrary content: the select, option and
// optgroup rules, and the select steps of the input and hr rules, are what
// remains of it.
#include <cstring>

#include "tree_builder/tree_builder.h"

namespace html {

struct tree_builder::in_body_rules {
  static void start_tag(tree_builder& b, tree_token& t) {
    switch (t.id) {
      // A start tag whose tag name is "html"
      case tag::html: html_start_tag(b, t); return;
      // A start tag whose tag name is one of:
      case tag::base:
      case tag::basefont:
      case tag::bgsound:
      case tag::link:
      case tag::meta:
      case tag::noframes:
      case tag::script:
      case tag::style:
      case tag::template_:
      case tag::title: b.in_head(t); return;
      // A start tag whose tag name is "body"
      case tag::body: body_start_tag(b, t); return;
      // A start tag whose tag name is "frameset"
      case tag::frameset: frameset_start_tag(b, t); return;
      // A start tag whose tag name is one of:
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
        close_p_in_button_scope(b);
        b.insert_html_element(t);
        return;
      // A start tag whose tag name is one of:
      case tag::h1:
      case tag::h2:
      case tag::h3:
      case tag::h4:
      case tag::h5:
      case tag::h6: heading_start_tag(b, t); return;
      // A start tag whose tag name is one of: "pre", "listing"
      case tag::pre:
      case tag::listing:
        close_p_in_button_scope(b);
        b.insert_html_element(t);
        b.skip_next_newline_ = true;
        b.frameset_ok_ = false;
        return;
      // A start tag whose tag name is "form"
      case tag::form: form_start_tag(b, t); return;
      // A start tag whose tag name is "li"; one of: "dd", "dt"
      case tag::li:
      case tag::dd:
      case tag::dt: list_item_start_tag(b, t); return;
      // A start tag whose tag name is "plaintext"
      case tag::plaintext:
        close_p_in_button_scope(b);
        b.insert_html_element(t);
        b.tok_.set_state(tokenizer_state::plaintext);
        return;
      // A start tag whose tag name is "button"
      case tag::button: button_start_tag(b, t); return;
      // A start tag whose tag name is "a"
      case tag::a: a_start_tag(b, t); return;
      // A start tag whose tag name is one of:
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
        b.reconstruct_active_formatting();
        b.active_.push(b.insert_html_element(t));
        return;
      // A start tag whose tag name is "nobr"
      case tag::nobr: nobr_start_tag(b, t); return;
      // A start tag whose tag name is one of: "applet", "marquee", "object"
      case tag::applet:
      case tag::marquee:
      case tag::object:
        b.reconstruct_active_formatting();
        b.insert_html_element(t);
        b.active_.insert_marker();
        b.frameset_ok_ = false;
        return;
      // A start tag whose tag name is "table"
      case tag::table:
        if (b.st_.mode != quirks_mode::quirks) close_p_in_button_scope(b);
        b.insert_html_element(t);
        b.frameset_ok_ = false;
        b.mode_ = insertion_mode::in_table;
        return;
      // A start tag whose tag name is one of:
      case tag::area:
      case tag::br:
      case tag::embed:
      case tag::img:
      case tag::keygen:
      case tag::wbr: void_element_start_tag(b, t); return;
      // A start tag whose tag name is "input"
      case tag::input: input_start_tag(b, t); return;
      // A start tag whose tag name is one of: "param", "source", "track"
      case tag::param:
      case tag::source:
      case tag::track:
        b.insert_html_element(t);
        b.open_.pop();
        b.acknowledge_self_closing();
        return;
      // A start tag whose tag name is "hr"
      case tag::hr: hr_start_tag(b, t); return;
      // A start tag whose tag name is "image"
      case tag::image:
        b.parse_error(parse_error_code::unexpected_start_tag);
        t.id = tag::img;
        t.name = "img";
        b.process(t);
        return;
      // A start tag whose tag name is "textarea"
      case tag::textarea: textarea_start_tag(b, t); return;
      // A start tag whose tag name is "xmp"
      case tag::xmp:
        close_p_in_button_scope(b);
        b.reconstruct_active_formatting();
        b.frameset_ok_ = false;
        b.start_raw_text(t, tokenizer_state::rawtext);
        return;
      // A start tag whose tag name is "iframe"
      case tag::iframe:
        b.frameset_ok_ = false;
        b.start_raw_text(t, tokenizer_state::rawtext);
        return;
      // A start tag whose tag name is "noembed"; a start tag whose tag name
      // is "noscript", if the scripting flag is enabled
      case tag::noembed: b.start_raw_text(t, tokenizer_state::rawtext); return;
      case tag::noscript:
        if (!b.scripting_) break;  // "any other start tag"
        b.start_raw_text(t, tokenizer_state::rawtext);
        return;
      // A start tag whose tag name is "select"
      case tag::select: select_start_tag(b, t); return;
      // A start tag whose tag name is "option"; "optgroup"
      case tag::option:
      case tag::optgroup: option_or_optgroup_start_tag(b, t); return;
      // A start tag whose tag name is one of: "rb", "rtc"
      case tag::rb:
      case tag::rtc:
        if (b.open_.has_in_scope(tag::ruby)) {
          b.open_.generate_implied_end_tags();
          if (!b.current_node_is(tag::ruby)) b.parse_error(parse_error_code::misnested_tag);
        }
        b.insert_html_element(t);
        return;
      // A start tag whose tag name is one of: "rp", "rt"
      case tag::rp:
      case tag::rt:
        if (b.open_.has_in_scope(tag::ruby)) {
          b.open_.generate_implied_end_tags(tag::rtc);
          if (!b.current_node_is(tag::rtc) && !b.current_node_is(tag::ruby))
            b.parse_error(parse_error_code::misnested_tag);
        }
        b.insert_html_element(t);
        return;
      // A start tag whose tag name is "math"; "svg"
      case tag::math:
      case tag::svg:
        b.reconstruct_active_formatting();
        b.insert_foreign_start_tag(
            t, t.id == tag::math ? element_namespace::mathml : element_namespace::svg);
        return;
      // A start tag whose tag name is one of:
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
      case tag::tr: b.parse_error(parse_error_code::unexpected_start_tag); return;
      default: break;
    }
    // Any other start tag
    b.reconstruct_active_formatting();
    b.insert_html_element(t);
  }

  static void end_tag(tree_builder& b, tree_token& t) {
    switch (t.id) {
      // An end tag whose tag name is "template"
      case tag::template_: b.in_head(t); return;
      // An end tag whose tag name is "body"; "html"
      case tag::body:
      case tag::html: body_or_html_end_tag(b, t); return;
      // An end tag whose tag name is one of:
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
        if (b.ignored_unless(b.open_.has_in_scope(t.id))) return;
        b.close_element(t.id);
        return;
      // An end tag whose tag name is "form"
      case tag::form: form_end_tag(b); return;
      // An end tag whose tag name is "p"
      case tag::p:
        if (!b.open_.has_in_button_scope(tag::p)) {
          b.parse_error(parse_error_code::unexpected_end_tag);
          b.insert_element_named(tag::p);
        }
        close_p_element(b);
        return;
      // An end tag whose tag name is "li"
      case tag::li:
        if (b.ignored_unless(b.open_.has_in_list_item_scope(tag::li))) return;
        b.close_element(tag::li, tag::li);
        return;
      // An end tag whose tag name is one of: "dd", "dt"
      case tag::dd:
      case tag::dt:
        if (b.ignored_unless(b.open_.has_in_scope(t.id))) return;
        b.close_element(t.id, t.id);
        return;
      // An end tag whose tag name is one of:
      case tag::h1:
      case tag::h2:
      case tag::h3:
      case tag::h4:
      case tag::h5:
      case tag::h6:
        if (b.ignored_unless(b.open_.has_heading_in_scope())) return;
        b.open_.generate_implied_end_tags();
        if (!b.current_node_is(t.id)) b.parse_error(parse_error_code::misnested_tag);
        b.open_.pop_until_one_of({tag::h1, tag::h2, tag::h3, tag::h4, tag::h5, tag::h6});
        return;
      // An end tag whose tag name is "sarcasm": it has no interned id, and
      // the "any other end tag" it is to act as is the default below.
      //
      // An end tag whose tag name is one of:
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
      case tag::u: adoption_agency_or_any_other_end_tag(b, t); return;
      // An end tag token whose tag name is one of: "applet", "marquee",
      // "object"
      case tag::applet:
      case tag::marquee:
      case tag::object:
        if (b.ignored_unless(b.open_.has_in_scope(t.id))) return;
        b.close_element(t.id);
        b.active_.clear_to_last_marker();
        return;
      // An end tag whose tag name is "br"
      case tag::br: {
        // "Drop the attributes from the token, and act as described in the
        // next entry", the start tag rule of "br".
        b.parse_error(parse_error_code::unexpected_end_tag);
        tree_token start;
        start.kind = token_kind::start_tag;
        start.id = tag::br;
        start.name = "br";
        void_element_start_tag(b, start);
        return;
      }
      // An end tag whose tag name is "select"
      case tag::select:
        if (b.ignored_unless(b.open_.has_in_scope(tag::select))) return;
        b.close_element(tag::select);
        return;
      default: any_other_end_tag(b, t); return;
    }
  }

  // ----- the rules, in the standard's order

  // Character tokens: U+0000 is a parse error and dropped; the runs between
  // are inserted, and any that is not all white space makes the frameset
  // not ok.
  static void characters(tree_builder& b, const tree_token& t) {
    std::string_view rest = t.data;
    while (!rest.empty()) {
      const void* nul = t.may_hold_null ? std::memchr(rest.data(), '\0', rest.size()) : nullptr;
      std::size_t len =
          nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - rest.data()) : rest.size();
      if (len != 0) {
        std::string_view run = rest.substr(0, len);
        b.reconstruct_active_formatting();
        b.insert_characters(run);
        if (b.frameset_ok_ && !all_whitespace(run)) b.frameset_ok_ = false;
      }
      if (!nul) break;
      b.parse_error(parse_error_code::unexpected_null_character, rest.data() + len);
      rest.remove_prefix(len + 1);
    }
  }

  static void html_start_tag(tree_builder& b, const tree_token& t) {
    b.parse_error(parse_error_code::unexpected_start_tag);
    if (b.open_.has(tag::template_)) return;
    b.add_missing_attributes(b.open_.first(), t.attributes);
  }

  static void body_start_tag(tree_builder& b, const tree_token& t) {
    b.parse_error(parse_error_code::unexpected_start_tag);
    if (!second_is_body(b) || b.open_.has(tag::template_)) return;
    b.frameset_ok_ = false;
    b.add_missing_attributes(b.open_.second(), t.attributes);
  }

  static void frameset_start_tag(tree_builder& b, const tree_token& t) {
    b.parse_error(parse_error_code::unexpected_start_tag);
    if (!second_is_body(b) || !b.frameset_ok_) return;
    b.detach(b.open_.second());
    while (b.open_.size() > 1) b.open_.pop();
    b.insert_html_element(t);
    b.mode_ = insertion_mode::in_frameset;
  }

  // An end-of-file token.
  static void end_of_file(tree_builder& b, tree_token& t) {
    if (!b.template_modes_.empty()) {
      b.in_template(t);
      return;
    }
    b.check_for_unclosed_elements();
    b.stopped_ = true;
  }

  static void body_or_html_end_tag(tree_builder& b, tree_token& t) {
    if (b.ignored_unless(b.open_.has_in_scope(tag::body))) return;
    b.check_for_unclosed_elements();
    b.mode_ = insertion_mode::after_body;
    if (t.id == tag::html) b.process(t);
  }

  static void heading_start_tag(tree_builder& b, const tree_token& t) {
    close_p_in_button_scope(b);
    const node_record& c = b.rec(b.open_.current_node());
    if (c.ns == element_namespace::html && tag_sets::is_heading(c.name_tag)) {
      b.parse_error(parse_error_code::misnested_tag);
      b.open_.pop();
    }
    b.insert_html_element(t);
  }

  static void form_start_tag(tree_builder& b, const tree_token& t) {
    if (b.form_element_ != no_node && !b.open_.has(tag::template_)) {
      b.parse_error(parse_error_code::unexpected_start_tag);
      return;
    }
    close_p_in_button_scope(b);
    node_id form = b.insert_html_element(t);
    if (!b.open_.has(tag::template_)) b.form_element_ = form;
  }

  // The rules for "li" and for "dd" and "dt" differ only in the elements
  // they close: an open li, or an open dd or dt. Their loop walks down the
  // stack past everything but special elements other than address, div
  // and p, and closes the first of those if it is one of its names: so the
  // lowest such element is the one to look at.
  static void list_item_start_tag(tree_builder& b, const tree_token& t) {
    b.frameset_ok_ = false;
    if (node_id node = b.open_.last_special_not_passed_by_list_items(); node != no_node) {
      const node_record& r = b.rec(node);
      const bool closes = r.ns == element_namespace::html &&
                          (t.id == tag::li ? r.name_tag == tag::li
                                           : (r.name_tag == tag::dd || r.name_tag == tag::dt));
      if (closes) b.close_element(r.name_tag, r.name_tag);
    }
    close_p_in_button_scope(b);
    b.insert_html_element(t);
  }

  static void button_start_tag(tree_builder& b, const tree_token& t) {
    if (b.open_.has_in_scope(tag::button)) {
      b.parse_error(parse_error_code::misnested_tag);
      b.open_.generate_implied_end_tags();
      b.open_.pop_until(tag::button);
    }
    b.reconstruct_active_formatting();
    b.insert_html_element(t);
    b.frameset_ok_ = false;
  }

  static void form_end_tag(tree_builder& b) {
    if (b.open_.has(tag::template_)) {
      if (b.ignored_unless(b.open_.has_in_scope(tag::form))) return;
      b.close_element(tag::form);
      return;
    }
    node_id node = b.form_element_;
    b.form_element_ = no_node;
    if (b.ignored_unless(node != no_node && b.open_.has_node_in_scope(node))) return;
    b.open_.generate_implied_end_tags();
    if (b.open_.current_node() != node) b.parse_error(parse_error_code::misnested_tag);
    b.open_.remove(node);
  }

  static void a_start_tag(tree_builder& b, const tree_token& t) {
    node_id a = b.active_.last_after_marker(tag::a);
    if (a != no_node) {
      b.parse_error(parse_error_code::misnested_tag);
      adoption_agency_or_any_other_end_tag(b, t);
      b.active_.remove(a);
      b.open_.remove(a);
    }
    b.reconstruct_active_formatting();
    b.active_.push(b.insert_html_element(t));
  }

  static void nobr_start_tag(tree_builder& b, const tree_token& t) {
    b.reconstruct_active_formatting();
    if (b.open_.has_in_scope(tag::nobr)) {
      b.parse_error(parse_error_code::misnested_tag);
      adoption_agency_or_any_other_end_tag(b, t);
      b.reconstruct_active_formatting();
    }
    b.active_.push(b.insert_html_element(t));
  }

  static void void_element_start_tag(tree_builder& b, const tree_token& t) {
    b.reconstruct_active_formatting();
    b.insert_html_element(t);
    b.open_.pop();
    b.acknowledge_self_closing();
    b.frameset_ok_ = false;
  }

  static void input_start_tag(tree_builder& b, const tree_token& t) {
    if (context_is_select(b)) {
      b.parse_error(parse_error_code::unexpected_start_tag);  // fragment case
      return;
    }
    if (b.open_.has_in_scope(tag::select)) {
      b.parse_error(parse_error_code::unexpected_start_tag);
      b.open_.pop_until(tag::select);
    }
    b.reconstruct_active_formatting();
    b.insert_html_element(t);
    b.open_.pop();
    b.acknowledge_self_closing();
    if (!has_hidden_type(t)) b.frameset_ok_ = false;
  }

  static void hr_start_tag(tree_builder& b, const tree_token& t) {
    close_p_in_button_scope(b);
    if (b.open_.has_in_scope(tag::select)) {
      b.open_.generate_implied_end_tags();
      if (b.open_.has_in_scope(tag::option) || b.open_.has_in_scope(tag::optgroup))
        b.parse_error(parse_error_code::misnested_tag);
    }
    b.insert_html_element(t);
    b.open_.pop();
    b.acknowledge_self_closing();
    b.frameset_ok_ = false;
  }

  static void textarea_start_tag(tree_builder& b, const tree_token& t) {
    b.insert_html_element(t);
    b.skip_next_newline_ = true;
    b.tok_.set_state(tokenizer_state::rcdata);
    b.original_mode_ = b.mode_;
    b.frameset_ok_ = false;
    b.mode_ = insertion_mode::text;
  }

  static void select_start_tag(tree_builder& b, const tree_token& t) {
    if (context_is_select(b)) {
      b.parse_error(parse_error_code::unexpected_start_tag);  // fragment case
      return;
    }
    if (b.open_.has_in_scope(tag::select)) {
      b.parse_error(parse_error_code::unexpected_start_tag);
      b.open_.pop_until(tag::select);
      return;
    }
    b.reconstruct_active_formatting();
    b.insert_html_element(t);
    b.frameset_ok_ = false;
  }

  // The rules for "option" and "optgroup" differ in which elements the
  // implied end tags leave open and which open ones are misnested.
  static void option_or_optgroup_start_tag(tree_builder& b, const tree_token& t) {
    if (b.open_.has_in_scope(tag::select)) {
      if (t.id == tag::option) {
        b.open_.generate_implied_end_tags(tag::optgroup);
        if (b.open_.has_in_scope(tag::option)) b.parse_error(parse_error_code::misnested_tag);
      } else {
        b.open_.generate_implied_end_tags();
        if (b.open_.has_in_scope(tag::option) || b.open_.has_in_scope(tag::optgroup))
          b.parse_error(parse_error_code::misnested_tag);
      }
    } else if (b.current_node_is(tag::option)) {
      b.open_.pop();
    }
    b.reconstruct_active_formatting();
    b.insert_html_element(t);
  }

  // Any other end tag. The walk down the stack ends at the lowest HTML
  // element of the token's name, unless a special element is lower, which
  // ignores the token; with none of that name open, it ends at a special
  // element or the bottom, ignoring the token either way.
  static void any_other_end_tag(tree_builder& b, const tree_token& t) {
    const node_id node = b.open_.last_named(t.id, t.name);
    if (node == no_node || b.open_.lowest_of(b.open_.last_special(), node) != node) {
      b.parse_error(parse_error_code::unexpected_end_tag);
      return;
    }
    // Generate implied end tags, except for elements of this name.
    while (b.open_.current_node() != node) {
      const node_record& c = b.rec(b.open_.current_node());
      if (c.ns != element_namespace::html || !tag_sets::has(c.name_tag, tag_sets::implied_end) ||
          c.str == t.name) {
        break;
      }
      b.open_.pop();
    }
    if (b.open_.current_node() != node) b.parse_error(parse_error_code::misnested_tag);
    b.open_.pop_until_node(node);
  }

  // ----- steps the rules share

  // "Close a p element".
  static void close_p_element(tree_builder& b) { b.close_element(tag::p, tag::p); }
  // "If the stack of open elements has a p element in button scope, then
  // close a p element."
  static void close_p_in_button_scope(tree_builder& b) {
    if (b.open_.has_in_button_scope(tag::p)) close_p_element(b);
  }
  // "Run the adoption agency algorithm for the token" and, where it says
  // so, act as "any other end tag".
  static void adoption_agency_or_any_other_end_tag(tree_builder& b, const tree_token& t) {
    if (!b.adoption_agency(t)) any_other_end_tag(b, t);
  }
  // The body and frameset start tags act on a body element second on the
  // stack; without one (the fragment case) they are ignored.
  static bool second_is_body(const tree_builder& b) {
    return b.open_.size() >= 2 && b.is_html(b.open_.second(), tag::body);
  }
  // The fragment case with a select context element, where select and
  // input start tags are ignored.
  static bool context_is_select(const tree_builder& b) {
    return b.context_ != no_node && b.is_html(b.context_, tag::select);
  }
};

void tree_builder::in_body(tree_token& t) {
  switch (t.kind) {
    case token_kind::characters: in_body_rules::characters(*this, t); return;
    case token_kind::comment: insert_comment(t.data); return;
    case token_kind::doctype: parse_error(parse_error_code::unexpected_doctype); return;
    case token_kind::start_tag: in_body_rules::start_tag(*this, t); return;
    case token_kind::end_tag: in_body_rules::end_tag(*this, t); return;
    case token_kind::end_of_file: in_body_rules::end_of_file(*this, t); return;
  }
}

}  // namespace html
