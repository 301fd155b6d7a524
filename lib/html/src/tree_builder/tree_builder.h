// WHATWG HTML, 13.2.6 Tree construction. One tree_builder drives one
// tokenizer over one input and writes one document. The insertion modes live
// in insertion_modes/, one file per family, around the dispatcher in
// tree_builder.cpp; the shared algorithms (stack of open elements, list of
// active formatting elements, adoption agency) have files of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "html/html.h"
#include "infra/infra.h"
#include "token.h"
#include "tokenizer.h"
#include "tree/node_store.h"

namespace html {

// 13.2.4.1 The insertion mode.
enum class insertion_mode : std::uint8_t {
  initial,
  before_html,
  before_head,
  in_head,
  in_head_noscript,
  after_head,
  in_body,
  text,
  in_table,
  in_table_text,
  in_caption,
  in_column_group,
  in_table_body,
  in_row,
  in_cell,
  in_template,
  after_body,
  in_frameset,
  after_frameset,
  after_after_body,
  after_after_frameset,
};

// A token as tree construction sees it: the tokenizer's token plus the
// interned tag name. Character tokens may be narrowed to the part of a run
// that a rule has not yet consumed.
struct tree_token {
  token_kind kind = token_kind::end_of_file;
  tag id = tag::unknown;
  std::string_view name;
  bool self_closing = false;
  std::span<const attribute_token> attributes;
  std::string_view data;
  const token* source = nullptr;  // doctype fields
};

// The appropriate place for inserting a node (13.2.6.1): under `parent`,
// before `before` (no_node: after the last child).
struct insertion_place {
  node_id parent = no_node;
  node_id before = no_node;
};

class tree_builder {
 public:
  // `on_error` (nullptr or empty: none) receives every parse error, the
  // tokenizer's and tree construction's; it must outlive the builder.
  tree_builder(document& doc, std::string_view input, bool scripting,
               const std::function<void(const parse_error_info&)>* on_error = nullptr);

  // Parses a whole document.
  void run_document();
  // 13.2.8 Parsing HTML fragments, with a context element of this name.
  void run_fragment(std::string_view context_name, element_namespace context_ns);

 private:
  // ----- dispatch (tree_builder.cpp)
  void run_loop();
  void process(tree_token& t);                       // 13.2.6 tree construction dispatcher
  void process_in(insertion_mode m, tree_token& t);  // "using the rules for" mode m
  void reprocess(insertion_mode m, tree_token& t) { mode_ = m; process(t); }
  bool use_insertion_mode_rules(const tree_token& t) const;

  // ----- parse errors (tree_builder.cpp)
  // Counted, and reported when the caller asked for errors: at `where` if
  // it points into the input (a character of the token's text), else at the
  // start of the token being processed.
  // Out of line and cold, so that error sites stay out of the rules' hot
  // code.
  [[gnu::cold, gnu::noinline]] void parse_error(parse_error_code code, const char* where = nullptr);
  // The error of an "anything else" rule, named after the kind of token
  // that reached it: unexpected_start_tag, unexpected_end_tag,
  // unexpected_doctype, unexpected_character (at the first character that is
  // not white space) or, for the end of the input, unclosed_element.
  void unexpected_token(const tree_token& t);
  // 13.2.6.4.7: at the end of the input and at </body> and </html>, an open
  // element other than those that may be left open is a parse error.
  void check_for_unclosed_elements();
  // "Acknowledge the token's self-closing flag": a start tag whose flag is
  // set and not acknowledged by the rule that handled it is a parse error.
  void acknowledge_self_closing() { self_closing_acknowledged_ = true; }

  // ----- insertion modes (insertion_modes/*.cpp)
  void initial(tree_token& t);
  void before_html(tree_token& t);
  void before_head(tree_token& t);
  void in_head(tree_token& t);
  void in_head_noscript(tree_token& t);
  void after_head(tree_token& t);
  void in_body(tree_token& t);
  void text(tree_token& t);
  void in_table(tree_token& t);
  void in_table_text(tree_token& t);
  void in_caption(tree_token& t);
  void in_column_group(tree_token& t);
  void in_table_body(tree_token& t);
  void in_row(tree_token& t);
  void in_cell(tree_token& t);
  void in_template(tree_token& t);
  void after_body(tree_token& t);
  void in_frameset(tree_token& t);
  void after_frameset(tree_token& t);
  void after_after_body(tree_token& t);
  void after_after_frameset(tree_token& t);
  void foreign_content(tree_token& t);  // 13.2.6.5

  // in_body.cpp pieces
  void in_body_characters(tree_token& t);
  void in_body_start_tag(tree_token& t);
  void in_body_end_tag(tree_token& t);
  void in_body_end_of_file(tree_token& t);
  void any_other_end_tag(const tree_token& t);
  bool in_body_start_block(tree_token& t);     // in_body.cpp: start tags of block elements
  // in_select.cpp: the select, option, optgroup (and related) rules of "in body"
  bool in_body_select_start_tag(tree_token& t);
  bool in_body_select_end_tag(tree_token& t);
  void maybe_clone_option_into_selectedcontent(node_id option);
  void clone_children(node_id from, node_id to);
  // in_table.cpp helpers
  void clear_stack_back_to_table_context();
  void clear_stack_back_to_table_body_context();
  void clear_stack_back_to_table_row_context();
  void close_the_cell();
  void in_table_anything_else(tree_token& t);
  // text.cpp
  void start_raw_text(tree_token& t, tokenizer_state state);  // generic raw text / RCDATA
  // in_head.cpp
  void in_head_start_template(tree_token& t);
  void in_head_end_template(tree_token& t);

  // ----- tree mutation (tree_builder.cpp)
  node_id new_node(node_kind kind);
  node_id create_element(tag id, std::string_view name, element_namespace ns,
                         std::span<const attribute_token> attributes);
  node_id create_element_for_token(const tree_token& t, element_namespace ns);
  node_id clone_element(node_id original);  // same name, namespace and attributes
  insertion_place appropriate_place(node_id override_target = no_node) const;
  void insert_at(insertion_place place, node_id n);
  void append_child(node_id parent, node_id n);
  void detach(node_id n);
  node_id insert_html_element(const tree_token& t);
  node_id insert_foreign_element(const tree_token& t, element_namespace ns, bool only_add_to_stack = false);
  node_id insert_element_named(tag id);  // "insert an HTML element for a token with the tag name X"
  void insert_characters(std::string_view data);
  void insert_comment(std::string_view data, insertion_place place);
  void insert_comment(std::string_view data) { insert_comment(data, appropriate_place()); }
  node_id create_doctype(std::string_view name, std::string_view public_id, std::string_view system_id);
  void append_text(node_id text_node, std::string_view data);
  void add_missing_attributes(node_id element, std::span<const attribute_token> attributes);
  void adjust_svg_attributes(node_id element);
  void adjust_mathml_attributes(node_id element);
  void adjust_foreign_attributes(node_id element);

  // ----- node tests
  const node_record& rec(node_id n) const { return st_.nodes[n]; }
  bool is_html(node_id n, tag t) const {
    const node_record& r = st_.nodes[n];
    return r.name_tag == t && r.ns == element_namespace::html;
  }
  bool is_html_element(node_id n) const { return st_.nodes[n].ns == element_namespace::html; }
  bool is_special(node_id n) const;
  bool is_mathml_text_integration_point(node_id n) const;
  bool is_html_integration_point(node_id n) const;
  bool same_element_token(node_id a, node_id b) const;  // Noah's Ark: name, namespace, attributes

  // ----- stack of open elements (open_elements.cpp)
  node_id current_node() const { return open_.empty() ? no_node : open_.back(); }
  node_id adjusted_current_node() const;
  void push_open(node_id n);
  void pop_open();
  void pop_until(tag t);  // pop until an HTML element t has been popped
  void pop_until_node(node_id n);
  void remove_open(node_id n);
  bool in_open(node_id n) const { return flags_[n] & flag_open; }
  std::size_t open_index(node_id n) const;  // position in open_, from the bottom
  bool has_in_scope(tag t) const;
  bool has_in_list_item_scope(tag t) const;
  bool has_in_button_scope(tag t) const;
  bool has_in_table_scope(tag t) const;
  bool has_node_in_scope(node_id n) const;
  bool has_heading_in_scope() const;
  bool has_in_specific_scope(tag t, int scope) const;
  void generate_implied_end_tags(tag except = tag::unknown);
  void generate_all_implied_end_tags_thoroughly();
  void close_p_element();
  void reset_insertion_mode();
  std::size_t open_count(tag t) const { return open_counts_[static_cast<std::size_t>(t)]; }
  bool may_be_open(tag t, std::string_view name) const;  // false: no HTML element of that name is open
  void count_open(node_id n, int delta);

  // ----- list of active formatting elements (active_formatting.cpp)
  void push_active_formatting(node_id n);
  void insert_marker() {
    active_.push_back(no_node);
    active_signature_.push_back(0);
  }
  void clear_active_to_last_marker();
  void reconstruct_active_formatting();
  void remove_active(node_id n);
  bool in_active(node_id n) const { return flags_[n] & flag_active; }
  std::size_t active_index(node_id n) const;
  node_id active_after_last_marker(tag t) const;  // the last t after the last marker, or no_node
  std::uint64_t element_signature(node_id n) const;  // equal for elements Noah's Ark finds equal
  void count_signature(std::uint64_t signature, int delta);

  // ----- adoption agency (adoption_agency.cpp); false: act as "any other end tag"
  bool adoption_agency(const tree_token& t);

  // ----- doctype (quirks.cpp)
  quirks_mode doctype_quirks(const token& t) const;

  // ----- state
  document& doc_;
  detail::tree_access::storage& st_;
  tokenizer tok_;
  bool scripting_;
  insertion_mode mode_ = insertion_mode::initial;
  insertion_mode original_mode_ = insertion_mode::initial;
  std::vector<insertion_mode> template_modes_;
  std::vector<node_id> open_;
  std::vector<node_id> active_;  // no_node is a marker
  std::vector<std::uint64_t> active_signature_;  // element_signature of each entry
  // How many entries of the list have each element signature; the Noah's Ark
  // scan runs only when three equal elements may already be there.
  std::unordered_map<std::uint64_t, std::uint32_t> active_signatures_;
  std::vector<std::uint32_t> open_counts_;  // open HTML elements per interned name
  std::unordered_map<std::string_view, std::uint32_t> unknown_open_counts_;  // and per other name
  static constexpr std::uint8_t flag_open = 1, flag_active = 2, flag_encoding_html = 4;
  std::vector<std::uint8_t> flags_;  // per node
  node_id head_element_ = no_node;
  node_id form_element_ = no_node;
  node_id context_ = no_node;  // fragment case
  bool frameset_ok_ = true;
  bool foster_parenting_ = false;
  bool skip_next_newline_ = false;  // after <pre>, <listing>, <textarea>
  bool stopped_ = false;
  bool has_selectedcontent_ = false;  // any selectedcontent element created yet
  std::string pending_table_text_;
  bool pending_table_text_has_non_space_ = false;
  const char* pending_table_text_at_ = nullptr;  // its first non-space character, when reporting errors
  bool reporting_errors_ = false;
  bool self_closing_acknowledged_ = false;
};

// The ASCII whitespace at the start of a run of text, and whether a run is
// all ASCII whitespace: the character tokens the rules tell apart.
std::size_t leading_whitespace(std::string_view s);
bool all_whitespace(std::string_view s);
// A start tag whose "type" attribute is an ASCII case-insensitive match for
// "hidden": an input that "in body" and "in table" treat apart.
bool has_hidden_type(const tree_token& t);
// For the rules that insert white space characters and ignore every other
// character of a run (the frameset modes, "in column group" below a
// template): the run's white space, in `scratch` unless the run is all
// white space; each character ignored is handed to `dropped` (once per
// character, not per UTF-8 byte), for its parse error.
template <typename Dropped>
std::string_view keep_whitespace(std::string_view data, std::string& scratch, Dropped&& dropped) {
  if (all_whitespace(data)) return data;
  scratch.clear();
  for (std::size_t i = 0; i != data.size(); ++i) {
    const char c = data[i];
    if (infra::is_ascii_whitespace(c)) {
      scratch.push_back(c);
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      dropped(&data[i]);
    }
  }
  return scratch;
}

}  // namespace html
