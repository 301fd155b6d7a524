// WHATWG HTML, 13.2.6 Tree construction. One tree_builder drives one
// tokenizer over one input and writes one document. The stack of open
// elements and the list of active formatting elements are classes of their
// own (open_element_stack.h, active_formatting_list.h); each insertion mode
// is a function in insertion_modes/, in a file named after the mode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "html/html.h"
#include "infra/infra.h"
#include "memory/block_memory.h"
#include "token.h"
#include "tokenizer.h"
#include "tree/node_store.h"
#include "tree_builder/active_formatting_list.h"
#include "tree_builder/open_element_stack.h"
#include "tree_builder/tag_sets.h"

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
  bool may_hold_null = true;  // characters: false when `data` holds no U+0000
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
  // ----- the run, the dispatcher and the insertion mode (tree_builder.cpp)
  void run_loop();
  void process(tree_token& t);                       // 13.2.6 tree construction dispatcher
  void process_in(insertion_mode m, tree_token& t);  // "using the rules for" mode m
  void reprocess(insertion_mode m, tree_token& t) {
    mode_ = m;
    process(t);
  }
  bool use_insertion_mode_rules(const tree_token& t) const;
  node_id adjusted_current_node() const;
  void reset_insertion_mode();  // 13.2.4.1 "reset the insertion mode appropriately"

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

  // ----- the insertion modes (13.2.6.4) and foreign content (13.2.6.5):
  // each in insertion_modes/, in the file of its name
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
  void foreign_content(tree_token& t);
  // What the modes share beyond "using the rules for": "in body"'s rules,
  // one function each where a rule is long (in_body.cpp); "in table"'s
  // "anything else", which "in table text" also hands its characters to
  // (in_table.cpp); the generic raw text and RCDATA element parsing
  // algorithms, 13.2.6.2 (text.cpp).
  struct in_body_rules;
  void in_table_anything_else(tree_token& t);
  void start_raw_text(tree_token& t, tokenizer_state state);

  // ----- steps many rules share (tree_builder.cpp)
  // For a run of character tokens whose white space a rule treats apart:
  // "insert the character" for the white space at its start, or process it
  // "using the rules for" mode m; the rest stays in the token for the next
  // rule. True when nothing is left.
  bool insert_leading_whitespace(tree_token& t);
  bool process_leading_whitespace(insertion_mode m, tree_token& t);
  // For the rules that keep a run's white space and ignore each other
  // character with a parse error (the frameset modes, "in column group"
  // below a template): the white space, in `scratch` unless the run is all
  // white space.
  std::string_view whitespace_only(std::string_view data, std::string& scratch);
  // For the rules that begin "if the stack of open elements does not have
  // ... in scope [or another condition], this is a parse error; ignore the
  // token": true, after reporting `error`, when the token is to be ignored.
  bool ignored_unless(bool in_scope,
                      parse_error_code error = parse_error_code::unexpected_end_tag) {
    if (in_scope) return false;
    parse_error(error);
    return true;
  }
  // How an end tag closes an element that is in scope: generate implied end
  // tags (leaving elements named `keep` open), a parse error unless the
  // current node is then an HTML element t, and pop until one has been
  // popped.
  void close_element(tag t, tag keep = tag::unknown);

  // ----- creating and inserting nodes (creating_and_inserting_nodes.cpp)
  node_id new_node(node_kind kind);
  node_id create_element(tag id, std::string_view name, element_namespace ns,
                         std::span<const attribute_token> attributes);
  node_id create_element_for_token(const tree_token& t, element_namespace ns);
  node_id clone_element(node_id original);  // same name, namespace and attributes
  node_id create_doctype(std::string_view name, std::string_view public_id,
                         std::string_view system_id);
  void add_missing_attributes(node_id element, std::span<const attribute_token> attributes);
  insertion_place appropriate_place(node_id override_target = no_node) const {
    const node_id target = override_target != no_node ? override_target : open_.current_node();
    // Neither foster parenting nor a template: the target itself, as for
    // most nodes; the rest is out of line.
    if (!foster_parenting_ && !is_html(target, tag::template_)) return {target, no_node};
    return appropriate_place_in(target);
  }
  insertion_place appropriate_place_in(node_id target) const;
  void insert_at(insertion_place place, node_id n);
  void append_child(node_id parent, node_id n);
  void detach(node_id n);
  node_id insert_html_element(const tree_token& t);
  node_id insert_foreign_element(const tree_token& t, element_namespace ns,
                                 bool only_add_to_stack = false);
  // A MathML or SVG start tag: the element, its attributes adjusted, popped
  // at once when the tag is self-closing.
  void insert_foreign_start_tag(const tree_token& t, element_namespace ns);
  node_id insert_element_named(tag id);  // "insert an HTML element for a token with the tag name X"
  void insert_characters(std::string_view data);
  void append_text(node_id text_node, std::string_view data);
  void insert_comment(std::string_view data, insertion_place place);
  void insert_comment(std::string_view data) { insert_comment(data, appropriate_place()); }

  // ----- adjusting MathML, SVG and foreign attributes (foreign_adjustments.cpp)
  void adjust_svg_attributes(node_id element);
  void adjust_mathml_attributes(node_id element);
  void adjust_foreign_attributes(node_id element);

  // ----- reconstructing formatting elements, 13.2.4.4, and the adoption
  // agency algorithm, 13.2.6.4.7 (formatting_elements.cpp); false: act as
  // "any other end tag"
  void reconstruct_active_formatting();
  bool adoption_agency(const tree_token& t);

  // ----- maybe clone an option into selectedcontent, 4.10.7 (selectedcontent.cpp)
  static void option_popped(void* builder, node_id option);  // the stack's pop hook
  void maybe_clone_option_into_selectedcontent(node_id option);
  void clone_children(node_id from, node_id to);
  node_id next_in_subtree(node_id n, node_id root) const;

  // ----- which DOCTYPEs mean quirks, 13.2.6.4.1 (quirks.cpp)
  quirks_mode doctype_quirks(const token& t) const;

  // ----- node tests (here; is_html_integration_point in tree_builder.cpp)
  const node_record& rec(node_id n) const { return st_.nodes[n]; }
  bool is_html(node_id n, tag t) const {
    const node_record& r = st_.nodes[n];
    return r.name_tag == t && r.ns == element_namespace::html;
  }
  bool is_html_element(node_id n) const { return st_.nodes[n].ns == element_namespace::html; }
  bool current_node_is(tag t) const {
    return is_html(open_.current_node(), t);
  }  // an HTML element t
  bool is_mathml_text_integration_point(node_id n) const {
    return tag_sets::is_mathml_text_integration_point(rec(n).ns, rec(n).name_tag);
  }
  bool is_html_integration_point(node_id n) const;

  // ----- state: the document, the tokenizer, and 13.2.4 Parse state
  document& doc_;
  detail::tree_access::storage& st_;
  tokenizer tok_;
  insertion_mode mode_ = insertion_mode::initial;
  insertion_mode original_mode_ = insertion_mode::initial;
  std::vector<insertion_mode> template_modes_;  // the stack of template insertion modes
  open_element_stack open_;
  active_formatting_list active_;
  node_id head_element_ = no_node;
  node_id form_element_ = no_node;
  bool scripting_;
  bool frameset_ok_ = true;
  node_id context_ = no_node;  // fragment case: the context element, outside the tree
  // annotation-xml elements created with an encoding of text/html or
  // application/xhtml+xml, the MathML HTML integration points; in creation
  // order, so sorted.
  std::vector<node_id> html_annotation_xml_;
  // 13.2.6.4.10 "in table text": the pending table character tokens, whether
  // any is not white space, and where the first such one was (for its
  // error).
  struct {
    std::string characters;
    bool has_non_space = false;
    const char* first_non_space = nullptr;
  } pending_table_text_;
  // The elements the html and body start tags have added attributes to:
  // their attribute names (an open-addressing table of each name's hash and
  // its place among the element's attributes), and how many attributes
  // their place in the attribute array holds.
  struct merge_target {
    node_id element = no_node;
    block_array<std::uint64_t> names;  // (hash << 32) | (place + 1); 0: empty
    std::uint32_t count = 0;
    std::uint32_t room = 0;
  };
  bool merge_target_has(const merge_target& m, std::string_view name) const;
  void merge_target_add(merge_target& m, std::string_view name, std::uint32_t place);
  std::vector<merge_target> merge_targets_;
  bool foster_parenting_ = false;
  bool cdata_allowed_ = false;  // what the tokenizer was last told (its default)
  bool skip_next_newline_ = false;  // after <pre>, <listing>, <textarea>
  bool stopped_ = false;
  bool has_selectedcontent_ = false;  // any selectedcontent element created yet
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

}  // namespace html
