// WHATWG HTML, 13.2.6 Tree construction: the run over the tokens, the
// dispatcher, the insertion mode (13.2.4.1), the parse errors of tree
// construction, and the steps many rules share.
#include "tree_builder/tree_builder.h"

#include <algorithm>

namespace html {

tree_builder::tree_builder(document& doc, std::string_view input, bool scripting,
                           const std::function<void(const parse_error_info&)>* on_error)
    : doc_(doc),
      st_(detail::tree_access::of(doc)),
      tok_(input),
      open_(st_.nodes),
      active_(st_.nodes, st_.attrs),
      scripting_(scripting) {
  st_.scripting = scripting;  // the document remembers how it was parsed (serializing noscript)
  tok_.set_error_sink(on_error);
  open_.on_pop(tag::option, &tree_builder::option_popped, this);
  reporting_errors_ = tok_.reports_errors();
  // Typical pages have a node and an attribute per 50 to 60 bytes of markup,
  // and their text and attribute values take less room than the markup.
  // Reserving that much up front saves regrowing the arrays while parsing;
  // they grow if need be.
  const std::size_t nodes = input.size() / 48 + 64;
  st_.nodes.reserve(nodes);
  open_.reserve(nodes);
  active_.reserve(nodes);
  st_.attrs.reserve(input.size() / 48 + 64);
  st_.strings.expect(input.size());
  new_node(node_kind::document);
}

void tree_builder::run_document() { run_loop(); }

void tree_builder::run_fragment(std::string_view context_name, element_namespace context_ns) {
  // 13.2.8: the context element lives outside the tree; it steers the
  // tokenizer state, the insertion mode and the "adjusted current node".
  tag context_tag = lookup_tag(context_name);
  context_ = create_element(context_tag, context_name, context_ns, {});
  if (context_ns == element_namespace::html) {
    switch (context_tag) {
      case tag::title:
      case tag::textarea: tok_.set_state(tokenizer_state::rcdata); break;
      case tag::style:
      case tag::xmp:
      case tag::iframe:
      case tag::noembed:
      case tag::noframes: tok_.set_state(tokenizer_state::rawtext); break;
      case tag::script: tok_.set_state(tokenizer_state::script_data); break;
      case tag::noscript:
        if (scripting_) tok_.set_state(tokenizer_state::rawtext);
        break;
      case tag::plaintext: tok_.set_state(tokenizer_state::plaintext); break;
      default: break;
    }
  }
  node_id root = create_element(tag::html, "html", element_namespace::html, {});
  append_child(doc_.root(), root);
  open_.push(root);
  st_.fragment_root = root;
  if (context_ns == element_namespace::html && context_tag == tag::template_) {
    template_modes_.push_back(insertion_mode::in_template);
  }
  reset_insertion_mode();
  if (context_ns == element_namespace::html && context_tag == tag::form) form_element_ = context_;
  run_loop();
}

void tree_builder::run_loop() {
  while (!stopped_) {
    node_id acn = adjusted_current_node();
    // The stack does not change before this token is dispatched, so its
    // adjusted current node settles both the tokenizer's CDATA switch and,
    // when it is an HTML element (or there is none), that the insertion
    // mode's rules apply: what process() would test first.
    const bool in_html = acn == no_node || is_html_element(acn);
    if (cdata_allowed_ == in_html) {  // it changes only at the edges of foreign content
      cdata_allowed_ = !in_html;
      tok_.set_cdata_allowed(cdata_allowed_);
    }
    const token& raw = tok_.next();
    // Each field stored once: the kind's own, and the defaults of the rest.
    tree_token t = [&raw] {
      switch (raw.kind) {
        case token_kind::start_tag:
        case token_kind::end_tag:
          return tree_token{.kind = raw.kind,
                            .id = lookup_tag(raw.name),
                            .name = raw.name,
                            .self_closing = raw.self_closing,
                            .may_hold_null = true,
                            .attributes = raw.attributes,
                            .data = {},
                            .source = &raw};
        case token_kind::comment:
        case token_kind::characters:
          return tree_token{.kind = raw.kind,
                            .id = tag::unknown,
                            .name = {},
                            .self_closing = false,
                            .may_hold_null = raw.may_hold_null,
                            .attributes = {},
                            .data = raw.data,
                            .source = &raw};
        case token_kind::doctype:
        case token_kind::end_of_file: break;
      }
      return tree_token{.kind = raw.kind,
                        .id = tag::unknown,
                        .name = raw.kind == token_kind::doctype ? raw.name : std::string_view{},
                        .self_closing = false,
                        .may_hold_null = true,
                        .attributes = {},
                        .data = {},
                        .source = &raw};
    }();
    if (skip_next_newline_) {
      // 13.2.6.4.7: a newline right after <pre>, <listing> or <textarea>
      // is dropped.
      skip_next_newline_ = false;
      if (t.kind == token_kind::characters && !t.data.empty() && t.data.front() == '\n') {
        t.data.remove_prefix(1);
        if (t.data.empty()) continue;
      }
    }
    if (t.self_closing && t.kind == token_kind::start_tag) [[unlikely]] {
      self_closing_acknowledged_ = false;
      process(t);
      if (!self_closing_acknowledged_)
        parse_error(parse_error_code::non_void_html_element_start_tag_with_trailing_solidus);
    } else if (in_html) {
      process_in(mode_, t);
    } else {
      process(t);
    }
    if (raw.kind == token_kind::end_of_file) break;
  }
  // 13.2.7 The end: "pop all the nodes off the stack of open elements".
  while (!open_.empty()) open_.pop();
  st_.errors += tok_.error_count();
}

void tree_builder::parse_error(parse_error_code code, const char* where) {
  ++st_.errors;
  if (reporting_errors_) tok_.report_error(code, where);
}

void tree_builder::unexpected_token(const tree_token& t) {
  switch (t.kind) {
    case token_kind::start_tag: parse_error(parse_error_code::unexpected_start_tag); return;
    case token_kind::end_tag: parse_error(parse_error_code::unexpected_end_tag); return;
    case token_kind::doctype: parse_error(parse_error_code::unexpected_doctype); return;
    case token_kind::end_of_file: parse_error(parse_error_code::unclosed_element); return;
    case token_kind::characters:
    case token_kind::comment:  // never an error; here for completeness
      parse_error(parse_error_code::unexpected_character,
                  t.data.data() + leading_whitespace(t.data));
      return;
  }
}

void tree_builder::check_for_unclosed_elements() {
  if (!open_.all_may_stay_open()) parse_error(parse_error_code::unclosed_element);
}

bool tree_builder::use_insertion_mode_rules(const tree_token& t) const {
  if (open_.empty()) return true;
  node_id n = adjusted_current_node();
  if (is_html_element(n)) return true;
  if (is_mathml_text_integration_point(n)) {
    if (t.kind == token_kind::start_tag && t.id != tag::mglyph && t.id != tag::malignmark)
      return true;
    if (t.kind == token_kind::characters) return true;
  }
  const node_record& r = rec(n);
  if (r.ns == element_namespace::mathml && r.name_tag == tag::annotation_xml &&
      t.kind == token_kind::start_tag && t.id == tag::svg) {
    return true;
  }
  if (is_html_integration_point(n) &&
      (t.kind == token_kind::start_tag || t.kind == token_kind::characters)) {
    return true;
  }
  return t.kind == token_kind::end_of_file;
}

void tree_builder::process(tree_token& t) {
  if (use_insertion_mode_rules(t)) {
    process_in(mode_, t);
  } else {
    foreign_content(t);
  }
}

void tree_builder::process_in(insertion_mode m, tree_token& t) {
  switch (m) {
    case insertion_mode::initial: initial(t); break;
    case insertion_mode::before_html: before_html(t); break;
    case insertion_mode::before_head: before_head(t); break;
    case insertion_mode::in_head: in_head(t); break;
    case insertion_mode::in_head_noscript: in_head_noscript(t); break;
    case insertion_mode::after_head: after_head(t); break;
    case insertion_mode::in_body: in_body(t); break;
    case insertion_mode::text: text(t); break;
    case insertion_mode::in_table: in_table(t); break;
    case insertion_mode::in_table_text: in_table_text(t); break;
    case insertion_mode::in_caption: in_caption(t); break;
    case insertion_mode::in_column_group: in_column_group(t); break;
    case insertion_mode::in_table_body: in_table_body(t); break;
    case insertion_mode::in_row: in_row(t); break;
    case insertion_mode::in_cell: in_cell(t); break;
    case insertion_mode::in_template: in_template(t); break;
    case insertion_mode::after_body: after_body(t); break;
    case insertion_mode::in_frameset: in_frameset(t); break;
    case insertion_mode::after_frameset: after_frameset(t); break;
    case insertion_mode::after_after_body: after_after_body(t); break;
    case insertion_mode::after_after_frameset: after_after_frameset(t); break;
  }
}

node_id tree_builder::adjusted_current_node() const {
  if (context_ != no_node && open_.size() == 1) return context_;
  return open_.current_node();
}

// 13.2.4.1 "reset the insertion mode appropriately". Its walk up the stack
// passes every element but the HTML elements its steps name, so it ends at
// the lowest of those, or at the first element on the stack (the context
// element in the fragment case).
void tree_builder::reset_insertion_mode() {
  node_id node = no_node;
  for (tag t :
       {tag::td, tag::th, tag::tr, tag::tbody, tag::thead, tag::tfoot, tag::caption, tag::colgroup,
        tag::table, tag::template_, tag::head, tag::body, tag::frameset, tag::html}) {
    node = open_.lowest_of(node, open_.last(t));
  }
  const bool last = node == no_node || open_.index_of(node) == 0;
  if (last) {
    if (open_.empty()) {
      mode_ = insertion_mode::in_body;
      return;
    }
    node = context_ != no_node ? context_ : open_.first();
  }
  const node_record& r = rec(node);
  if (r.ns == element_namespace::html) {
    switch (r.name_tag) {
      case tag::td:
      case tag::th:
        if (!last) {
          mode_ = insertion_mode::in_cell;
          return;
        }
        break;
      case tag::tr: mode_ = insertion_mode::in_row; return;
      case tag::tbody:
      case tag::thead:
      case tag::tfoot: mode_ = insertion_mode::in_table_body; return;
      case tag::caption: mode_ = insertion_mode::in_caption; return;
      case tag::colgroup: mode_ = insertion_mode::in_column_group; return;
      case tag::table: mode_ = insertion_mode::in_table; return;
      case tag::template_:
        mode_ = template_modes_.empty() ? insertion_mode::in_template : template_modes_.back();
        return;
      case tag::head:
        if (!last) {
          mode_ = insertion_mode::in_head;
          return;
        }
        break;
      case tag::body: mode_ = insertion_mode::in_body; return;
      case tag::frameset: mode_ = insertion_mode::in_frameset; return;
      case tag::html:
        mode_ = head_element_ == no_node ? insertion_mode::before_head : insertion_mode::after_head;
        return;
      default: break;
    }
  }
  mode_ = insertion_mode::in_body;
}

bool tree_builder::is_html_integration_point(node_id n) const {
  const node_record& r = rec(n);
  if (r.ns == element_namespace::mathml) {
    return r.name_tag == tag::annotation_xml &&
           std::binary_search(html_annotation_xml_.begin(), html_annotation_xml_.end(), n);
  }
  if (r.ns == element_namespace::svg) {
    return r.name_tag == tag::foreign_object || r.name_tag == tag::desc || r.name_tag == tag::title;
  }
  return false;
}

// ----- steps many rules share

std::size_t leading_whitespace(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && infra::is_ascii_whitespace(s[i])) ++i;
  return i;
}

bool all_whitespace(std::string_view s) { return leading_whitespace(s) == s.size(); }

bool has_hidden_type(const tree_token& t) {
  for (const attribute_token& a : t.attributes) {
    if (a.name == "type") return infra::ascii_case_insensitive_equal(a.value, "hidden");
  }
  return false;
}

bool tree_builder::insert_leading_whitespace(tree_token& t) {
  std::size_t ws = leading_whitespace(t.data);
  insert_characters(t.data.substr(0, ws));
  t.data.remove_prefix(ws);
  return t.data.empty();
}

bool tree_builder::process_leading_whitespace(insertion_mode m, tree_token& t) {
  std::size_t ws = leading_whitespace(t.data);
  if (ws != 0) {
    tree_token w = t;
    w.data = t.data.substr(0, ws);
    process_in(m, w);
    t.data.remove_prefix(ws);
  }
  return t.data.empty();
}

std::string_view tree_builder::whitespace_only(std::string_view data, std::string& scratch) {
  if (all_whitespace(data)) return data;
  scratch.clear();
  for (std::size_t i = 0; i != data.size(); ++i) {
    const char c = data[i];
    if (infra::is_ascii_whitespace(c)) {
      scratch.push_back(c);
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      // One error per character, not per UTF-8 byte.
      parse_error(parse_error_code::unexpected_character, &data[i]);
    }
  }
  return scratch;
}

void tree_builder::close_element(tag t, tag keep) {
  open_.generate_implied_end_tags(keep);
  if (!current_node_is(t)) parse_error(parse_error_code::misnested_tag);
  open_.pop_until(t);
}

}  // namespace html
