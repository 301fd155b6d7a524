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
enum class tag : std::uint16_t {
  unknown,
  // HTML
  a, abbr, acronym, address, applet, area, article, aside, audio, b, base,
  basefont, bdi, bdo, bgsound, big, blink, blockquote, body, br, button,
  canvas, caption, center, cite, code, col, colgroup, data, datalist, dd, del,
  details, dfn, dialog, dir, div, dl, dt, em, embed, fieldset, figcaption,
  figure, font, footer, form, frame, frameset, h1, h2, h3, h4, h5, h6, head,
  header, hgroup, hr, html, i, iframe, image, img, input, ins, kbd, keygen,
  label, legend, li, link, listing, main, map, mark, marquee, menu, menuitem,
  meta, meter, nav, nobr, noembed, noframes, noscript, object, ol, optgroup,
  option, output, p, param, picture, plaintext, pre, progress, q, rb, rp, rt,
  rtc, ruby, s, samp, script, search, section, select, selectedcontent, slot,
  small, source, span, strike, strong, style, sub, summary, sup, table, tbody,
  td, template_, textarea, tfoot, th, thead, time, title, tr, track, tt, u,
  ul, var, video, wbr, xmp,
  // MathML and SVG names tree construction tests
  math, mi, mo, mn, ms, mtext, mglyph, malignmark, annotation_xml, svg,
  foreign_object, desc,
  count_,  // not a name: the number of ids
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

struct parse_options {
  // The scripting flag (13.2.1): with it on, noscript content is raw text.
  bool scripting = true;
};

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
  std::size_t parse_error_count() const;

  // For a fragment parse, the root html element whose children are the
  // parsed nodes (13.2.8); no_node for a document parse.
  node_id fragment_root() const;

  // Bytes held by the tree: node array, attribute array and string arena.
  std::size_t memory_bytes() const;

 private:
  friend struct detail::tree_access;
  struct storage;
  std::unique_ptr<storage> s_;
};

// Parses a complete document (13.2, starting in the "initial" insertion mode).
// A U+FEFF at the very start is skipped. Fails only for text of 2^32 bytes or
// more, before any parsing, and when memory runs out.
std::expected<document, parse_error> parse_document(std::string_view text,
                                                    parse_options options = {});

// The HTML fragment parsing algorithm (13.2.8) with a context element of the
// given local name and namespace. The parsed nodes are the children of
// document::fragment_root().
std::expected<document, parse_error> parse_fragment(std::string_view text,
                                                    std::string_view context_local_name,
                                                    element_namespace context_ns,
                                                    parse_options options = {});

// The HTML fragment serialization algorithm (13.3) on the children of
// `element` (for a template element: its contents), with the scripting flag
// off, so noscript content is escaped.
std::string inner_html(const document& doc, node_id element);

// The tree in the html5lib tree-construction test format ("| " lines, "svg "
// and "math " name prefixes, attributes sorted, template "content"), one line
// per node, each ending in a line feed. Dumps the document's children, or for
// a fragment parse the children of fragment_root().
std::string debug_dump(const document& doc);

}  // namespace html
