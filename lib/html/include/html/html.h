// WHATWG HTML parsing (13.2) into a compact node tree, and the HTML fragment
// serialization algorithm (13.3).
//
// A document owns all of its nodes and strings: nodes sit in one array and are
// named by their index (node_id), strings are copied into arena blocks owned by
// the document, so a parse allocates per block, never per node or attribute.
// Node ids follow creation order and the document node is 0, so walking
// ids 0..size()-1 visits nodes in the order the parser created them.
//
// Input is UTF-8 text below 4 GiB. A parse shares nothing with another, so
// threads may parse at once, and a document may be read (walked,
// serialized, matched) from several threads; it is never changed after its
// parse. Memory running out during a parse is the parse_error
// out_of_memory; in inner_html and debug_dump it throws std::bad_alloc.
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

// A node of a document, by its index in creation order (the document is 0).
using node_id = std::uint32_t;
// No node: what parent() of the root and next_sibling() of a last child give.
inline constexpr node_id no_node = 0xFFFF'FFFFu;

// The kinds of node the parser creates (DOM, 4.4 Interface Node: its
// nodeType, less those HTML parsing never makes).
enum class node_kind : std::uint8_t {
  document,
  document_fragment,
  doctype,
  comment,
  text,
  element,
};

// An element's namespace (Infra, 8 Namespaces: the HTML, SVG and MathML
// namespaces, the three the HTML parser puts elements in).
enum class element_namespace : std::uint8_t { html, svg, mathml };

// Namespaces an attribute can get from "adjust foreign attributes"
// (13.2.6.3); every other attribute has none.
enum class attribute_namespace : std::uint8_t { none, xlink, xml, xmlns };

// The document's mode (DOM, 4.5 Interface Document: "no-quirks",
// "limited-quirks", "quirks"), set from the DOCTYPE (13.2.6.4.1).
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

// An element's attribute (DOM, 4.9.2 Interface Attr: local name, value,
// namespace and prefix), its strings in the document's arena.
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
// tree that is built. The codes, their names and what each means are one
// list, html/parse_error_codes.h: the HTML Standard's own table of codes,
// then this library's names for tree construction's errors, which the
// standard gives no code.
enum class parse_error_code : std::uint8_t {
#define HTML_PARSE_ERROR(member, name) member,
#include "html/parse_error_codes.h"
#undef HTML_PARSE_ERROR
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

// A parsed document or fragment: the node tree (DOM, 4.2 Node tree), read
// through the node's id. Movable, not copyable; every view it gives stays
// valid as long as the document does.
class document {
 public:
  document();
  ~document();
  document(document&&) noexcept;
  document& operator=(document&&) noexcept;
  document(const document&) = delete;
  document& operator=(const document&) = delete;

  // The document node (or, for a fragment parse, the document that holds
  // fragment_root()).
  node_id root() const { return 0; }
  // Number of nodes; ids run from 0 to size() - 1 in creation order.
  std::size_t size() const;

  // The tree's relations (DOM, 4.2.1 Document tree: parent, first child,
  // last child, next sibling, previous sibling); no_node where there is none.
  node_kind kind(node_id n) const;
  node_id parent(node_id n) const;            // no_node for the root and detached nodes
  node_id first_child(node_id n) const;
  node_id last_child(node_id n) const;
  node_id next_sibling(node_id n) const;
  node_id previous_sibling(node_id n) const;

  // Elements (DOM, 4.9 Interface Element: namespace, local name, attributes).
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

  // Text and comment data (DOM, 4.10 Interface CharacterData: data).
  std::string_view data(node_id n) const;

  // Doctype (DOM, 4.6 Interface DocumentType: name, publicId, systemId).
  std::string_view doctype_name(node_id n) const;
  std::string_view public_id(node_id n) const;
  std::string_view system_id(node_id n) const;

  quirks_mode mode() const;  // the document's mode, as the DOCTYPE set it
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
