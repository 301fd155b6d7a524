// WHATWG HTML, 13.3 Serializing HTML fragments: the HTML fragment
// serialization algorithm and "escaping a string", for a tree of this
// library's parser (no shadow roots, no "is" values, no processing
// instructions; every element is in the HTML, SVG or MathML namespace, so its
// tag name is its local name).
#include <cstring>
#include <string>
#include <vector>

#include "tree/node_store.h"

namespace html {
namespace {

// "Serializes as void": the void elements, and basefont, bgsound, frame,
// keygen and param.
bool serializes_as_void(const node_record& r) {
  if (r.kind != node_kind::element || r.ns != element_namespace::html) return false;
  switch (r.name_tag) {
    case tag::area:
    case tag::base:
    case tag::basefont:
    case tag::bgsound:
    case tag::br:
    case tag::col:
    case tag::embed:
    case tag::frame:
    case tag::hr:
    case tag::img:
    case tag::input:
    case tag::keygen:
    case tag::link:
    case tag::meta:
    case tag::param:
    case tag::source:
    case tag::track:
    case tag::wbr: return true;
    default: return false;
  }
}

// Text whose parent is one of these is written literally: "a style, script,
// xmp, iframe, noembed, noframes, or plaintext element, or ... a noscript
// element and scripting is enabled for the node". Scripting is enabled for
// the nodes of a document parsed with the scripting flag set, the flag that
// made the parser read noscript's content as raw text, so the text goes out
// as it came in.
bool holds_raw_text(const node_record& r, bool scripting) {
  if (r.kind != node_kind::element || r.ns != element_namespace::html) return false;
  switch (r.name_tag) {
    case tag::noscript: return scripting;
    case tag::style:
    case tag::script:
    case tag::xmp:
    case tag::iframe:
    case tag::noembed:
    case tag::noframes:
    case tag::plaintext: return true;
    default: return false;
  }
}

// "Escaping a string" (13.3): &, U+00A0, < and > always (the attribute mode
// has escaped < and > too since 2025); " in attribute values. Runs of other
// bytes are copied in one go.
void escape(std::string& out, std::string_view s, bool attribute_mode) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char* replacement = nullptr;
    std::size_t skip = 1;
    switch (s[i]) {
      case '&': replacement = "&amp;"; break;
      case '<': replacement = "&lt;"; break;
      case '>': replacement = "&gt;"; break;
      case '"':
        if (attribute_mode) replacement = "&quot;";
        break;
      case '\xC2':
        if (i + 1 < s.size() && s[i + 1] == '\xA0') {
          replacement = "&nbsp;";
          skip = 2;
        }
        break;
      default: break;
    }
    if (replacement == nullptr) continue;
    out.append(s.data() + start, i - start);
    out.append(replacement);
    i += skip - 1;
    start = i + 1;
  }
  out.append(s.data() + start, s.size() - start);
}

// The attribute's serialized name: its local name, after "xml:", "xlink:"
// or "xmlns:" for the namespaces "adjust foreign attributes" gives (the
// attribute "xmlns" itself is written bare).
void append_attribute_name(std::string& out, const attribute& a) {
  std::string_view prefix = a.prefix();
  if (!prefix.empty()) {
    out.append(prefix);
    out.push_back(':');
  }
  out.append(a.name);
}

node_id first_serialized_child(const document& doc, node_id n) {
  node_id contents = doc.template_contents(n);  // a template is written with its contents
  return doc.first_child(contents != no_node ? contents : n);
}

// Depth-first with an explicit stack, so that deeply nested trees cannot
// exhaust the call stack.
void serialize_children(const document& doc, const detail::tree_access::storage& st, node_id root,
                        std::string& out) {
  struct frame {
    node_id next;     // the next child to write
    node_id element;  // whose end tag follows its children; no_node for the root
    bool raw;         // children's text is written unescaped
  };
  // Step 1: a node that serializes as void gives the empty string.
  if (serializes_as_void(st.nodes[root])) return;
  const bool scripting = st.scripting;
  std::vector<frame> stack;
  stack.push_back(
      {first_serialized_child(doc, root), no_node, holds_raw_text(st.nodes[root], scripting)});
  while (!stack.empty()) {
    frame& f = stack.back();
    if (f.next == no_node) {
      node_id e = f.element;
      stack.pop_back();
      if (e != no_node) {
        out.append("</");
        out.append(st.nodes[e].str);
        out.push_back('>');
      }
      continue;
    }
    node_id c = f.next;
    const node_record& r = st.nodes[c];
    f.next = r.next_sibling;
    bool raw = f.raw;
    switch (r.kind) {
      case node_kind::element:
        out.push_back('<');
        out.append(r.str);
        for (const attribute& a : doc.attributes(c)) {
          out.push_back(' ');
          append_attribute_name(out, a);
          out.append("=\"");
          escape(out, a.value, true);
          out.push_back('"');
        }
        out.push_back('>');
        if (!serializes_as_void(r))
          stack.push_back({first_serialized_child(doc, c), c, holds_raw_text(r, scripting)});
        break;
      case node_kind::text:
        if (raw) {
          out.append(r.str);
        } else {
          escape(out, r.str, false);
        }
        break;
      case node_kind::comment:
        out.append("<!--");
        out.append(r.str);
        out.append("-->");
        break;
      case node_kind::doctype:
        out.append("<!DOCTYPE ");
        out.append(r.str);
        out.push_back('>');
        break;
      case node_kind::document:
      case node_kind::document_fragment: break;
    }
  }
}
}  // namespace

std::string inner_html(const document& doc, node_id element) {
  std::string out;
  serialize_children(doc, detail::tree_access::of(doc), element, out);
  return out;
}

}  // namespace html
