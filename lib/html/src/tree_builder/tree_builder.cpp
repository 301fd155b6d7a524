// WHATWG HTML, 13.2.6 Tree construction: the dispatcher, and the tree
// mutations every insertion mode shares (13.2.6.1 Creating and inserting
// nodes).
#include "tree_builder/tree_builder.h"

#include <algorithm>
#include <cstring>

#include "tree_builder/tag_sets.h"

namespace html {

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

tree_builder::tree_builder(document& doc, std::string_view input, bool scripting,
                           const std::function<void(const parse_error_info&)>* on_error)
    : doc_(doc),
      st_(detail::tree_access::of(doc)),
      tok_(input),
      scripting_(scripting),
      open_counts_(static_cast<std::size_t>(tag::count_), 0) {
  tok_.set_error_sink(on_error);
  reporting_errors_ = tok_.reports_errors();
  // Typical pages have a node and an attribute per 50 to 60 bytes of markup,
  // and their text and attribute values take less room than the markup.
  // Reserving that much up front saves regrowing the arrays while parsing;
  // they grow if need be.
  st_.nodes.reserve(input.size() / 48 + 64);
  flags_.reserve(input.size() / 48 + 64);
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
  push_open(root);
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
    tok_.set_cdata_allowed(acn != no_node && !is_html_element(acn));
    const token& raw = tok_.next();
    tree_token t;
    t.kind = raw.kind;
    t.source = &raw;
    switch (raw.kind) {
      case token_kind::start_tag:
      case token_kind::end_tag:
        t.name = raw.name;
        t.id = lookup_tag(raw.name);
        t.self_closing = raw.self_closing;
        t.attributes = raw.attributes;
        break;
      case token_kind::doctype: t.name = raw.name; break;
      case token_kind::comment:
      case token_kind::characters: t.data = raw.data; break;
      case token_kind::end_of_file: break;
    }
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
    } else {
      process(t);
    }
    if (raw.kind == token_kind::end_of_file) break;
  }
  // 13.2.7 The end: "pop all the nodes off the stack of open elements".
  while (!open_.empty()) pop_open();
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
      parse_error(parse_error_code::unexpected_character, t.data.data() + leading_whitespace(t.data));
      return;
  }
}

void tree_builder::check_for_unclosed_elements() {
  for (node_id n : open_) {
    const node_record& r = rec(n);
    if (r.ns == element_namespace::html) {
      switch (r.name_tag) {
        case tag::dd:
        case tag::dt:
        case tag::li:
        case tag::optgroup:
        case tag::option:
        case tag::p:
        case tag::rb:
        case tag::rp:
        case tag::rt:
        case tag::rtc:
        case tag::tbody:
        case tag::td:
        case tag::tfoot:
        case tag::th:
        case tag::thead:
        case tag::tr:
        case tag::body:
        case tag::html: continue;
        default: break;
      }
    }
    parse_error(parse_error_code::unclosed_element);
    return;
  }
}

bool tree_builder::use_insertion_mode_rules(const tree_token& t) const {
  if (open_.empty()) return true;
  node_id n = adjusted_current_node();
  if (is_html_element(n)) return true;
  if (is_mathml_text_integration_point(n)) {
    if (t.kind == token_kind::start_tag && t.id != tag::mglyph && t.id != tag::malignmark) return true;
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

// ----- node tests

bool tree_builder::is_special(node_id n) const {
  const node_record& r = rec(n);
  switch (r.ns) {
    case element_namespace::html: return tag_sets::has(r.name_tag, tag_sets::special);
    case element_namespace::mathml:
      return r.name_tag == tag::mi || r.name_tag == tag::mo || r.name_tag == tag::mn ||
             r.name_tag == tag::ms || r.name_tag == tag::mtext || r.name_tag == tag::annotation_xml;
    case element_namespace::svg:
      return r.name_tag == tag::foreign_object || r.name_tag == tag::desc || r.name_tag == tag::title;
  }
  return false;
}

bool tree_builder::is_mathml_text_integration_point(node_id n) const {
  const node_record& r = rec(n);
  return r.ns == element_namespace::mathml &&
         (r.name_tag == tag::mi || r.name_tag == tag::mo || r.name_tag == tag::mn ||
          r.name_tag == tag::ms || r.name_tag == tag::mtext);
}

bool tree_builder::is_html_integration_point(node_id n) const {
  const node_record& r = rec(n);
  if (r.ns == element_namespace::mathml) {
    return r.name_tag == tag::annotation_xml && (flags_[n] & flag_encoding_html);
  }
  if (r.ns == element_namespace::svg) {
    return r.name_tag == tag::foreign_object || r.name_tag == tag::desc || r.name_tag == tag::title;
  }
  return false;
}

// ----- creating nodes

node_id tree_builder::new_node(node_kind kind) {
  node_id id = static_cast<node_id>(st_.nodes.size());
  st_.nodes.push_back(node_record{}).kind = kind;
  flags_.push_back(0);
  return id;
}

node_id tree_builder::create_element(tag id, std::string_view name, element_namespace ns,
                                     std::span<const attribute_token> attributes) {
  node_id n = new_node(node_kind::element);
  node_record& r = st_.nodes[n];
  r.ns = ns;
  r.name_tag = id;
  // Interned names point at the static name table; others get a copy.
  r.str = id != tag::unknown ? tag_name(id) : st_.strings.copy(name);
  if (!attributes.empty()) {
    r.attributes.begin = static_cast<std::uint32_t>(st_.attrs.size());
    r.attributes.count = static_cast<std::uint32_t>(attributes.size());
    for (const attribute_token& a : attributes) {
      st_.attrs.push_back(attribute{st_.strings.copy(a.name), st_.strings.copy(a.value),
                                    attribute_namespace::none});
    }
  }
  if (ns == element_namespace::mathml && id == tag::annotation_xml) {
    for (const attribute_token& a : attributes) {
      if (a.name == "encoding" &&
          (infra::ascii_case_insensitive_equal(a.value, "text/html") ||
           infra::ascii_case_insensitive_equal(a.value, "application/xhtml+xml"))) {
        flags_[n] |= flag_encoding_html;
      }
    }
  }
  if (ns == element_namespace::html && id == tag::template_) {
    node_id contents = new_node(node_kind::document_fragment);
    append_child(n, contents);
  }
  if (id == tag::selectedcontent) has_selectedcontent_ = true;
  return n;
}

node_id tree_builder::create_element_for_token(const tree_token& t, element_namespace ns) {
  return create_element(t.id, t.name, ns, t.attributes);
}

node_id tree_builder::clone_element(node_id original) {
  node_id n = new_node(node_kind::element);
  node_record& r = st_.nodes[n];
  const node_record& o = st_.nodes[original];
  r.ns = o.ns;
  r.name_tag = o.name_tag;
  r.str = o.str;
  if (o.attributes.count != 0) {
    r.attributes.begin = static_cast<std::uint32_t>(st_.attrs.size());
    r.attributes.count = o.attributes.count;
    std::uint32_t begin = o.attributes.begin, count = o.attributes.count;
    for (std::uint32_t i = 0; i < count; ++i) st_.attrs.push_back(st_.attrs[begin + i]);
  }
  if (r.ns == element_namespace::html && r.name_tag == tag::template_) {
    node_id contents = new_node(node_kind::document_fragment);
    append_child(n, contents);
  }
  return n;
}

void tree_builder::add_missing_attributes(node_id element, std::span<const attribute_token> attributes) {
  for (const attribute_token& a : attributes) {
    node_record& r = st_.nodes[element];
    bool present = false;
    for (std::uint32_t i = 0; i < r.attributes.count; ++i) {
      if (st_.attrs[r.attributes.begin + i].name == a.name) {
        present = true;
        break;
      }
    }
    if (present) continue;
    // An element's attributes are contiguous: move them to the end of the
    // array first unless they are already there.
    if (r.attributes.count != 0 && r.attributes.begin + r.attributes.count != st_.attrs.size()) {
      std::uint32_t begin = r.attributes.begin;
      r.attributes.begin = static_cast<std::uint32_t>(st_.attrs.size());
      for (std::uint32_t i = 0; i < r.attributes.count; ++i) st_.attrs.push_back(st_.attrs[begin + i]);
    } else if (r.attributes.count == 0) {
      r.attributes.begin = static_cast<std::uint32_t>(st_.attrs.size());
    }
    st_.attrs.push_back(attribute{st_.strings.copy(a.name), st_.strings.copy(a.value),
                                  attribute_namespace::none});
    ++r.attributes.count;
  }
}

// ----- linking

void tree_builder::append_child(node_id parent, node_id n) {
  node_record& c = st_.nodes[n];
  node_record& p = st_.nodes[parent];
  c.parent = parent;
  c.next_sibling = no_node;
  c.previous_sibling = p.last_child;
  if (p.last_child != no_node) {
    st_.nodes[p.last_child].next_sibling = n;
  } else {
    p.first_child = n;
  }
  p.last_child = n;
}

void tree_builder::insert_at(insertion_place place, node_id n) {
  if (place.before == no_node) {
    append_child(place.parent, n);
    return;
  }
  node_record& c = st_.nodes[n];
  node_record& b = st_.nodes[place.before];
  c.parent = place.parent;
  c.next_sibling = place.before;
  c.previous_sibling = b.previous_sibling;
  if (b.previous_sibling != no_node) {
    st_.nodes[b.previous_sibling].next_sibling = n;
  } else {
    st_.nodes[place.parent].first_child = n;
  }
  b.previous_sibling = n;
}

void tree_builder::detach(node_id n) {
  node_record& c = st_.nodes[n];
  if (c.parent == no_node) return;
  node_record& p = st_.nodes[c.parent];
  if (c.previous_sibling != no_node) {
    st_.nodes[c.previous_sibling].next_sibling = c.next_sibling;
  } else {
    p.first_child = c.next_sibling;
  }
  if (c.next_sibling != no_node) {
    st_.nodes[c.next_sibling].previous_sibling = c.previous_sibling;
  } else {
    p.last_child = c.previous_sibling;
  }
  c.parent = c.next_sibling = c.previous_sibling = no_node;
}

insertion_place tree_builder::appropriate_place(node_id override_target) const {
  node_id target = override_target != no_node ? override_target : current_node();
  insertion_place place{target, no_node};
  const node_record& tr = rec(target);
  if (foster_parenting_ && tr.ns == element_namespace::html &&
      (tr.name_tag == tag::table || tr.name_tag == tag::tbody || tr.name_tag == tag::tfoot ||
       tr.name_tag == tag::thead || tr.name_tag == tag::tr)) {
    std::size_t last_template = open_.size(), last_table = open_.size();
    for (std::size_t i = open_.size(); i-- > 0;) {
      if (last_template == open_.size() && is_html(open_[i], tag::template_)) last_template = i;
      if (last_table == open_.size() && is_html(open_[i], tag::table)) {
        last_table = i;
        break;  // a template below the last table no longer matters
      }
    }
    if (last_template != open_.size() &&
        (last_table == open_.size() || last_template > last_table)) {
      place = {open_[last_template], no_node};
    } else if (last_table == open_.size()) {
      place = {open_.front(), no_node};  // fragment case
    } else if (rec(open_[last_table]).parent != no_node) {
      place = {rec(open_[last_table]).parent, open_[last_table]};
    } else {
      place = {open_[last_table - 1], no_node};
    }
  }
  if (is_html(place.parent, tag::template_) && rec(place.parent).kind == node_kind::element) {
    place = {rec(place.parent).first_child, no_node};
  }
  return place;
}

node_id tree_builder::insert_foreign_element(const tree_token& t, element_namespace ns,
                                             bool only_add_to_stack) {
  insertion_place place = appropriate_place();
  node_id n = create_element_for_token(t, ns);
  if (!only_add_to_stack) insert_at(place, n);
  push_open(n);
  return n;
}

node_id tree_builder::insert_html_element(const tree_token& t) {
  return insert_foreign_element(t, element_namespace::html);
}

node_id tree_builder::insert_element_named(tag id) {
  tree_token t;
  t.kind = token_kind::start_tag;
  t.id = id;
  t.name = tag_name(id);
  return insert_html_element(t);
}

void tree_builder::append_text(node_id text_node, std::string_view data) {
  node_record& r = st_.nodes[text_node];
  std::size_t len = r.str.size(), capacity = r.text_capacity;
  std::size_t need = len + data.size();
  char* base = const_cast<char*>(r.str.data());
  if (need > capacity) {
    if (st_.strings.at_top(base + capacity) && need - capacity <= st_.strings.extendable()) {
      st_.strings.allocate(need - capacity);  // grows the same bytes in place
      capacity = need;
    } else {
      // Relocate with room to spare, so that text growing between other
      // allocations (foster parenting, attributes) stays linear overall.
      std::size_t grown = std::max<std::size_t>(need * 2, 64);
      char* fresh = st_.strings.allocate(grown);
      std::memcpy(fresh, base, len);
      base = fresh;
      capacity = grown;
    }
  }
  std::memcpy(base + len, data.data(), data.size());
  r.str = {base, need};
  r.text_capacity = static_cast<std::uint32_t>(capacity);
}

void tree_builder::insert_characters(std::string_view data) {
  if (data.empty()) return;
  insertion_place place = appropriate_place();
  // A document node takes no text.
  if (rec(place.parent).kind == node_kind::document) return;
  node_id previous =
      place.before == no_node ? rec(place.parent).last_child : rec(place.before).previous_sibling;
  if (previous != no_node && rec(previous).kind == node_kind::text) {
    append_text(previous, data);
    return;
  }
  node_id n = new_node(node_kind::text);
  std::string_view copy = st_.strings.copy(data);
  st_.nodes[n].str = copy;
  st_.nodes[n].text_capacity = static_cast<std::uint32_t>(copy.size());
  insert_at(place, n);
}

void tree_builder::insert_comment(std::string_view data, insertion_place place) {
  node_id n = new_node(node_kind::comment);
  st_.nodes[n].str = st_.strings.copy(data);
  insert_at(place, n);
}

node_id tree_builder::create_doctype(std::string_view name, std::string_view public_id,
                                     std::string_view system_id) {
  node_id n = new_node(node_kind::doctype);
  // The name, public id and system id back to back in the arena (see
  // doctype_id_lengths).
  char* bytes = st_.strings.allocate(name.size() + public_id.size() + system_id.size());
  std::size_t at = 0;
  for (std::string_view s : {name, public_id, system_id}) {
    if (!s.empty()) std::memcpy(bytes + at, s.data(), s.size());
    at += s.size();
  }
  node_record& r = st_.nodes[n];
  r.str = {bytes, name.size()};
  r.doctype_ids = {static_cast<std::uint32_t>(public_id.size()), static_cast<std::uint32_t>(system_id.size())};
  return n;
}

}  // namespace html
