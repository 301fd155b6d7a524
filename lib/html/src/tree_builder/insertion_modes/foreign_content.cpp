// WHATWG HTML, 13.2.6.5 The rules for parsing tokens in foreign content.
#include <cstring>

#include "tree_builder/foreign_adjustments.h"
#include "tree_builder/tree_builder.h"

namespace html {

namespace {
// Start tags that break out of foreign content back to HTML.
bool breaks_out(const tree_token& t) {
  switch (t.id) {
    case tag::b:
    case tag::big:
    case tag::blockquote:
    case tag::body:
    case tag::br:
    case tag::center:
    case tag::code:
    case tag::dd:
    case tag::div:
    case tag::dl:
    case tag::dt:
    case tag::em:
    case tag::embed:
    case tag::h1:
    case tag::h2:
    case tag::h3:
    case tag::h4:
    case tag::h5:
    case tag::h6:
    case tag::head:
    case tag::hr:
    case tag::i:
    case tag::img:
    case tag::li:
    case tag::listing:
    case tag::menu:
    case tag::meta:
    case tag::nobr:
    case tag::ol:
    case tag::p:
    case tag::pre:
    case tag::ruby:
    case tag::s:
    case tag::small:
    case tag::span:
    case tag::strong:
    case tag::strike:
    case tag::sub:
    case tag::sup:
    case tag::table:
    case tag::tt:
    case tag::u:
    case tag::ul:
    case tag::var: return true;
    case tag::font:
      for (const attribute_token& a : t.attributes) {
        if (a.name == "color" || a.name == "face" || a.name == "size") return true;
      }
      return false;
    default: return false;
  }
}

}  // namespace

void tree_builder::foreign_content(tree_token& t) {
  // Back to HTML content: pop the foreign elements above the nearest
  // integration point or HTML element, and reprocess the token in the
  // insertion mode.
  auto break_out = [this, &t] {
    while (!open_.empty()) {
      node_id c = open_.current_node();
      if (is_mathml_text_integration_point(c) || is_html_integration_point(c) || is_html_element(c))
        break;
      open_.pop();
    }
    process_in(mode_, t);
  };
  switch (t.kind) {
    case token_kind::characters: {
      std::string_view rest = t.data;
      while (!rest.empty()) {
        const void* nul = t.may_hold_null ? std::memchr(rest.data(), '\0', rest.size()) : nullptr;
        std::size_t len =
            nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - rest.data())
                : rest.size();
        std::string_view run = rest.substr(0, len);
        insert_characters(run);
        if (frameset_ok_ && !all_whitespace(run)) frameset_ok_ = false;
        if (!nul) break;
        parse_error(parse_error_code::unexpected_null_character, rest.data() + len);
        insert_characters(infra::replacement_character_utf8);
        rest.remove_prefix(len + 1);
      }
      return;
    }
    case token_kind::comment: insert_comment(t.data); return;
    case token_kind::doctype: parse_error(parse_error_code::unexpected_doctype); return;
    case token_kind::start_tag: {
      if (breaks_out(t)) {
        parse_error(parse_error_code::unexpected_start_tag);
        break_out();
        return;
      }
      element_namespace ns = rec(adjusted_current_node()).ns;
      tree_token adjusted = t;
      if (ns == element_namespace::svg) {
        std::string_view name = adjusted_svg_tag_name(t.name);
        if (!name.empty()) {
          adjusted.name = name;
          adjusted.id = lookup_tag(name);
        }
      }
      insert_foreign_start_tag(adjusted, ns);  // an SVG script would run as it is popped; none do
      return;
    }
    case token_kind::end_tag: {
      if (t.id == tag::br || t.id == tag::p) {
        // Treated like the breaking-out start tags above.
        parse_error(parse_error_code::unexpected_end_tag);
        break_out();
        return;
      }
      std::size_t i = open_.slot_count() - 1;
      node_id node = open_.slot(i);
      bool same_name = infra::ascii_case_insensitive_equal(rec(node).str, t.name);
      if (!same_name) parse_error(parse_error_code::misnested_tag);
      // With no MathML or SVG element of that name open, the walk up the
      // stack ends at the first HTML element. Walks that grow long have the
      // stack count those elements by name, so that they stay short.
      if (!same_name && !open_.may_contain_foreign(t.name)) {
        process_in(mode_, t);
        return;
      }
      for (std::size_t steps = 0;; ++steps) {
        if (steps == 64) open_.count_foreign_elements();
        if (i == 0) return;  // fragment case
        if (same_name) {
          open_.pop_until_node(node);
          return;
        }
        do --i;
        while (open_.slot(i) == no_node);
        node = open_.slot(i);
        if (is_html_element(node)) {
          process_in(mode_, t);
          return;
        }
        same_name = infra::ascii_case_insensitive_equal(rec(node).str, t.name);
      }
    }
    case token_kind::end_of_file: return;  // handled by the insertion mode
  }
}

}  // namespace html
