// The html5lib tree-construction test format, for the conformance tests and
// the html-tree tool.
#include <algorithm>
#include <string>
#include <vector>

#include "tree/node_store.h"

namespace html {
namespace {

void indent(std::string& out, std::size_t depth) {
  out.append("| ");
  out.append(depth * 2, ' ');
}

std::string_view namespace_designator(attribute_namespace ns) {
  switch (ns) {
    case attribute_namespace::none: return {};
    case attribute_namespace::xlink: return "xlink";
    case attribute_namespace::xml: return "xml";
    case attribute_namespace::xmlns: return "xmlns";
  }
  return {};
}

// Writes one node's own lines (not its children).
void dump_node(const document& doc, node_id n, std::size_t depth, std::string& out) {
  switch (doc.kind(n)) {
    case node_kind::element: {
      indent(out, depth);
      out.push_back('<');
      if (doc.element_ns(n) == element_namespace::svg) out.append("svg ");
      if (doc.element_ns(n) == element_namespace::mathml) out.append("math ");
      out.append(doc.local_name(n));
      out.append(">\n");
      std::vector<std::pair<std::string, std::string_view>> attrs;
      for (const attribute& a : doc.attributes(n)) {
        // The format names an attribute's namespace, not its prefix: the
        // attribute "xmlns" is in the XMLNS namespace with no prefix, and
        // dumps as "xmlns xmlns".
        std::string name(namespace_designator(a.ns));
        if (!name.empty()) name.push_back(' ');
        name.append(a.name);
        attrs.emplace_back(std::move(name), a.value);
      }
      std::sort(attrs.begin(), attrs.end());
      for (const auto& [name, value] : attrs) {
        indent(out, depth + 1);
        out.append(name);
        out.append("=\"");
        out.append(value);
        out.append("\"\n");
      }
      break;
    }
    case node_kind::text:
      indent(out, depth);
      out.push_back('"');
      out.append(doc.data(n));
      out.append("\"\n");
      break;
    case node_kind::comment:
      indent(out, depth);
      out.append("<!-- ");
      out.append(doc.data(n));
      out.append(" -->\n");
      break;
    case node_kind::doctype:
      indent(out, depth);
      out.append("<!DOCTYPE ");
      out.append(doc.doctype_name(n));
      if (!doc.public_id(n).empty() || !doc.system_id(n).empty()) {
        out.append(" \"");
        out.append(doc.public_id(n));
        out.append("\" \"");
        out.append(doc.system_id(n));
        out.push_back('"');
      }
      out.append(">\n");
      break;
    case node_kind::document:
    case node_kind::document_fragment:
      // A template's contents: the "content" line, children one level deeper.
      indent(out, depth);
      out.append("content\n");
      break;
  }
}

// Depth-first with an explicit stack, so deep trees cannot exhaust the call
// stack. A template's contents fragment is its first child, so it comes out
// first, as the "content" line.
void dump_children(const document& doc, node_id root, std::string& out) {
  struct frame {
    node_id next;
    std::size_t depth;
  };
  std::vector<frame> stack;
  stack.push_back({doc.first_child(root), 0});
  while (!stack.empty()) {
    frame& f = stack.back();
    if (f.next == no_node) {
      stack.pop_back();
      continue;
    }
    node_id c = f.next;
    std::size_t depth = f.depth;
    f.next = doc.next_sibling(c);
    dump_node(doc, c, depth, out);
    if (doc.first_child(c) != no_node) stack.push_back({doc.first_child(c), depth + 1});
  }
}

}  // namespace

std::string debug_dump(const document& doc) {
  std::string out;
  node_id top = doc.fragment_root() != no_node ? doc.fragment_root() : doc.root();
  dump_children(doc, top, out);
  return out;
}

}  // namespace html
