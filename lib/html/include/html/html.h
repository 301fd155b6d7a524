// WHATWG HTML parsing (13.2) into a compact node tree, and the HTML fragment
// serialization algorithm (13.3).
//
// A document owns all of its nodes and strings: nodes sit in one array and are
// named by their index (node_id), strings are copied into arena blocks owned by
// the document, so a parse allocates per block, never per node or attribute.
// Node ids follow creation order and the document node is 0, so walking
// ids 0..size()-1 visits nodes in the order the parser created them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace html {

using node_id = std::uint32_t;
inline constexpr node_id no_node = 0xFFFF'FFFFu;

enum class node_kind : std::uint8_t {
  document,
  document_fragment,
  doctype,
  comment,
  text,
  element,
};

enum class element_namespace : std::uint8_t { html, svg, mathml };

// Namespaces an attribute can get from "adjust foreign attributes"
// (13.2.6.3); every other attribute has none.
enum class attribute_namespace : std::uint8_t { none, xlink, xml, xmlns };

enum class quirks_mode : std::uint8_t { no_quirks, limited_quirks, quirks };

// Interned local names: a small integer per name the parser or a selector is
// likely to test, so a name test is one integer compare. Local names not in
// the list get `unknown` and are compared as strings. The id is that of the
// local name alone; test the namespace as well (document::is does both).
// The names and their ids come from one list, in tools/gen/gen_tags.py.
enum class tag : std::uint16_t {
#include "html/tag_ids.h"  // written by tools/gen/gen_tags.py
};

// The id of a local name, exact and case-sensitive ("foreignObject",
// "annotation-xml"); `unknown` for any other name.
tag lookup_tag(std::string_view local_name);
// The local name of an interned id; empty for `unknown`.
std::string_view tag_name(tag id);

struct attribute {
  std::string_view name;   // local name (after foreign attribute adjustment)
  std::string_view value;
  attribute_namespace ns = attribute_namespace::none;

  // "xlink", "xml" or "xmlns" for adjusted foreign attributes, else empty
  // (the attribute "xmlns" itself has the XMLNS namespace and no prefix).
  std::string_view prefix() const;
};

// Parse errors (13.2.2). The parser recovers from every one of them the way
// the standard says; they are reported, never fatal, and never change the
// tree that is built.
//
// The first group is the HTML Standard's own table of codes, named as it
// names them: the tokenizer's errors (13.2.5), the input stream's
// (13.2.3.5) and the one tree construction error the table lists. The
// standard gives tree construction's other errors no code; the second
// group is this library's names for them, one per kind of rule.
enum class parse_error_code : std::uint8_t {
  abrupt_closing_of_empty_comment,
  abrupt_doctype_public_identifier,
  abrupt_doctype_system_identifier,
  absence_of_digits_in_numeric_character_reference,
  cdata_in_html_content,
  character_reference_outside_unicode_range,
  control_character_in_input_stream,
  control_character_reference,
  duplicate_attribute,
  end_tag_with_attributes,
  end_tag_with_trailing_solidus,
  eof_before_tag_name,
  eof_in_cdata,
  eof_in_comment,
  eof_in_doctype,
  eof_in_script_html_comment_like_text,
  eof_in_tag,
  incorrectly_closed_comment,
  incorrectly_opened_comment,
  invalid_character_sequence_after_doctype_name,
  invalid_first_character_of_tag_name,
  missing_attribute_value,
  missing_doctype_name,
  missing_doctype_public_identifier,
  missing_doctype_system_identifier,
  missing_end_tag_name,
  missing_quote_before_doctype_public_identifier,
  missing_quote_before_doctype_system_identifier,
  missing_semicolon_after_character_reference,
  missing_whitespace_after_doctype_public_keyword,
  missing_whitespace_after_doctype_system_keyword,
  missing_whitespace_before_doctype_name,
  missing_whitespace_between_attributes,
  missing_whitespace_between_doctype_public_and_system_identifiers,
  nested_comment,
  noncharacter_character_reference,
  noncharacter_in_input_stream,
  // Tree construction: a start tag's self-closing flag was set on an
  // element that is not void, and no rule acknowledged it.
  non_void_html_element_start_tag_with_trailing_solidus,
  null_character_reference,
  surrogate_character_reference,
  // Reported for a lone surrogate written in UTF-8's three-byte pattern
  // (bytes ED A0..BF xx), the only form one can take in UTF-8 text.
  surrogate_in_input_stream,
  unexpected_character_after_doctype_system_identifier,
  unexpected_character_in_attribute_name,
  unexpected_character_in_unquoted_attribute_value,
  unexpected_equals_sign_before_attribute_name,
  // Also reported by tree construction where a rule drops or replaces a
  // U+0000 that the tokenizer handed on (in body, in table text, in foreign
  // content), so one U+0000 in text can be two errors, as the standard has
  // it.
  unexpected_null_character,
  unexpected_question_mark_instead_of_tag_name,
  unexpected_solidus_in_tag,
  unknown_named_character_reference,

  // Tree construction (13.2.6), named by this library:
  // "initial": the document does not start with a DOCTYPE (only comments
  // and white space may come before one).
  missing_doctype,
  // "initial": a DOCTYPE other than <!DOCTYPE html>, or its legacy form with
  // the system identifier "about:legacy-compat".
  non_conforming_doctype,
  // A DOCTYPE after the start of the document; it is ignored.
  unexpected_doctype,
  // A start tag where its element may not go: ignored (a second <body>, a
  // <form> in a form, a table part outside a table), merged into an open
  // element (<html>, <body>), or placed elsewhere (foster parented out of a
  // table, moved into <head>, breaking out of SVG or MathML), or renamed
  // (<image>).
  unexpected_start_tag,
  // An end tag with no element of its name open where it could close one:
  // ignored, or acted on as another tag (</br> as <br>, </p> as <p></p>).
  unexpected_end_tag,
  // A tag that closes elements it does not name: an end tag whose element is
  // not the current node once implied end tags are generated, misnested
  // formatting elements (the adoption agency algorithm), or a start tag
  // that implies an end tag (<h2> in <h1>, <a> in <a>, <button> in <button>).
  misnested_tag,
  // Elements still open where they should have been closed: at the end of
  // the input, or at </body>, </html>, </template>, or the end of a
  // frameset, a script or other raw text element.
  unclosed_element,
  // Characters other than white space where only white space may go (after
  // </body>, in a frameset, in <head><noscript>, in a column group); they
  // are dropped or moved into the body.
  unexpected_character,
  // Characters other than white space directly in a table, row or table
  // section: they are foster parented out of the table.
  unexpected_character_in_table,
};

// The code as the HTML Standard and html5lib-tests spell it, in lower case
// with hyphens ("eof-in-tag"); the tree construction codes likewise
// ("unexpected-end-tag").
std::string_view describe(parse_error_code code);

// One parse error and where it is: line and column count from 1 as
// html5lib-tests count them, after the input's newlines are normalised
// (13.2.3.5: CR LF and lone CR are one line feed). The line is 1 plus the
// number of line feeds before the error; the column is 1 plus the number of
// UTF-16 code units (a character beyond U+FFFF counts two) between the last
// line feed before it and the error. The tokenizer reports an error where
// html5lib-tests put it, mostly at the character it was examining (one past
// the end of the input for errors at the end); tree construction at the
// start of the token it was processing, or at the character concerned in a
// run of text.
struct parse_error_info {
  parse_error_code kind;
  std::size_t line;
  std::size_t column;
};

struct parse_options {
  // The scripting flag (13.2.1): with it on, noscript content is raw text.
  bool scripting = true;

  // Called once for every parse error, in the order they are found (which
  // is near document order: the tokenizer runs a token ahead of tree
  // construction). Positions are worked out only when there is a callback,
  // and so are the input stream's character checks (13.2.3.5: controls,
  // noncharacters, surrogates), which scan the whole text; without one a
  // parse does no work for errors beyond counting them.
  std::function<void(const parse_error_info&)> on_error = nullptr;
};

// Why parse_document or parse_fragment gave no document at all. (Parse
// errors in the standard's sense never stop a parse; see parse_error_code.)
enum class parse_error : std::uint8_t {
  // The text is 2^32 bytes or longer; node and string offsets are 32-bit.
  input_too_large,
  // Memory ran out while the tree was being built; nothing of it is kept.
  out_of_memory,
};
std::string_view describe(parse_error error);

class document;
namespace detail {
struct tree_access;  // the tree builder's write access
}

class document {
 public:
  document();
  ~document();
  document(document&&) noexcept;
  document& operator=(document&&) noexcept;
  document(const document&) = delete;
  document& operator=(const document&) = delete;

  node_id root() const { return 0; }
  // Number of nodes; ids run from 0 to size() - 1 in creation order.
  std::size_t size() const;

  node_kind kind(node_id n) const;
  node_id parent(node_id n) const;            // no_node for the root and detached nodes
  node_id first_child(node_id n) const;
  node_id last_child(node_id n) const;
  node_id next_sibling(node_id n) const;
  node_id previous_sibling(node_id n) const;

  // Elements.
  element_namespace element_ns(node_id n) const;
  std::string_view local_name(node_id n) const;  // lower-cased HTML names, adjusted foreign names
  tag tag_id(node_id n) const;
  // True when n is an element of that namespace with that interned name.
  bool is(node_id n, tag t, element_namespace ns = element_namespace::html) const;
  std::span<const attribute> attributes(node_id n) const;  // stable order (source order)
  // The value of the attribute in no namespace named `name`, or nullptr.
  const std::string_view* attribute_value(node_id n, std::string_view name) const;
  // The document-fragment node that holds an HTML template element's
  // contents; it is the template's first child. no_node for other nodes.
  node_id template_contents(node_id n) const;

  // Text and comment data.
  std::string_view data(node_id n) const;

  // Doctype.
  std::string_view doctype_name(node_id n) const;
  std::string_view public_id(node_id n) const;
  std::string_view system_id(node_id n) const;

  quirks_mode mode() const;
  // The scripting flag the document was parsed with (parse_options). It
  // stands for "scripting is enabled" for the document's nodes when they
  // are serialized: with it, noscript's text is written literally, as the
  // parser read it.
  bool scripting() const;
  // The number of parse errors the parse found: the tokenizer's and tree
  // construction's, and the input stream's when parse_options::on_error was
  // set (without it they are not looked for).
  std::size_t parse_error_count() const;

  // For a fragment parse, the root html element whose children are the
  // parsed nodes (13.2.8); no_node for a document parse.
  node_id fragment_root() const;

 private:
  friend struct detail::tree_access;
  struct storage;
  std::unique_ptr<storage> s_;
};

// Parses a complete document (13.2, starting in the "initial" insertion mode).
// A U+FEFF at the very start is skipped. Fails only for text of 2^32 bytes or
// more, before any parsing, and when memory runs out.
std::expected<document, parse_error> parse_document(std::string_view text,
                                                    const parse_options& options = {});

// The HTML fragment parsing algorithm (13.2.8) with a context element of the
// given local name and namespace. The parsed nodes are the children of
// document::fragment_root().
std::expected<document, parse_error> parse_fragment(std::string_view text,
                                                    std::string_view context_local_name,
                                                    element_namespace context_ns,
                                                    const parse_options& options = {});

// The HTML fragment serialization algorithm (13.3) on the children of
// `element` (for a template element: its contents; for the document node:
// the whole document, its doctype first). Text below a noscript element is
// written literally when the document was parsed with scripting on (then
// it was raw text) and escaped otherwise.
std::string inner_html(const document& doc, node_id element);

// The tree in the html5lib tree-construction test format ("| " lines, "svg "
// and "math " name prefixes, attributes sorted, template "content"), one line
// per node, each ending in a line feed. Dumps the document's children, or for
// a fragment parse the children of fragment_root().
std::string debug_dump(const document& doc);

}  // namespace html
