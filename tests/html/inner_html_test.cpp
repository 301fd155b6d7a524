// The HTML fragment serialization algorithm (inner HTML).
#include <gtest/gtest.h>

#include <string>

#include "html/html.h"

namespace {

using html::no_node;
using html::node_id;

// Inner HTML of the first element named `name` in a parsed document.
std::string inner_of(std::string_view markup, std::string_view name, bool scripting = true) {
  html::parse_options options;
  options.scripting = scripting;
  auto doc = html::parse_document(markup, options);
  EXPECT_TRUE(doc.has_value());
  for (node_id n = 0; n < doc->size(); ++n) {
    if (doc->kind(n) == html::node_kind::element && doc->local_name(n) == name) {
      return html::inner_html(*doc, n);
    }
  }
  ADD_FAILURE() << "no " << name << " in " << markup;
  return {};
}

TEST(inner_html, serializes_children_by_the_fragment_algorithm) {
  struct row {
    std::string_view markup;
    std::string_view element;
    std::string_view expected;
  };
  const row rows[] = {
      // Text escaping: &, U+00A0, < and >; quotes stay.
      {"<a>x &amp; y &lt;z&gt; &nbsp;\"'</a>", "a", "x &amp; y &lt;z&gt; &nbsp;\"'"},
      // Attribute escaping: &, U+00A0 and the double quote; < and > stay.
      {"<p><i title='a&amp;b\"c<d>&nbsp;' lang=en></i></p>", "p",
       "<i title=\"a&amp;b&quot;c<d>&nbsp;\" lang=\"en\"></i>"},
      // Void elements have no end tag; attributes keep source order.
      {"<p><br><img src=x alt=y><input type=text><wbr>z</p>", "p",
       "<br><img src=\"x\" alt=\"y\"><input type=\"text\"><wbr>z"},
      // Raw text below style, script, xmp, iframe, noembed, noframes, plaintext.
      {"<div><style>a<b>&amp;</style><script>if (a < b && c) {}</script></div>", "div",
       "<style>a<b>&amp;</style><script>if (a < b && c) {}</script>"},
      {"<div><xmp><i></xmp><iframe><i></iframe><noembed><i></noembed><noframes><i></noframes></div>",
       "div", "<xmp><i></xmp><iframe><i></iframe><noembed><i></noembed><noframes><i></noframes>"},
      {"<div><plaintext><i>&amp;", "div", "<plaintext><i>&amp;</plaintext>"},
      // noscript content is raw text when parsed with scripting, but the
      // serializer runs with scripting off, so it is escaped.
      {"<div><noscript><b>x</b></noscript></div>", "div",
       "<noscript>&lt;b&gt;x&lt;/b&gt;</noscript>"},
      // No newline is added after pre, textarea or listing.
      {"<div><pre>\n\nx</pre><textarea>\n\ny</textarea><listing>\n\nz</listing></div>", "div",
       "<pre>\nx</pre><textarea>\ny</textarea><listing>\nz</listing>"},
      {"<div><!--c--><!----></div>", "div", "<!--c--><!---->"},
      // A template is written with its contents.
      {"<div><template><b>x</b></template></div>", "div", "<template><b>x</b></template>"},
      {"<template><b>x</b>y</template>", "template", "<b>x</b>y"},
      // Foreign elements and namespaced attributes.
      {"<div><svg viewbox=0 xlink:href=a xml:lang=en><path/></svg><math><mi>x</mi></math></div>",
       "div",
       "<svg viewBox=\"0\" xlink:href=\"a\" xml:lang=\"en\"><path></path></svg><math><mi>x</mi></math>"},
      // Character references are decoded by the parser, so they match.
      {"<a>Z&#69;V&#x4f;</a>", "a", "ZEVO"},
      {"<a> ZEVO</a>", "a", " ZEVO"},
      {"<a>ZEVO&nbsp;</a>", "a", "ZEVO&nbsp;"},
      {"<a>ZE<!---->VO</a>", "a", "ZE<!---->VO"},
      {"<a><b>ZEVO</b></a>", "a", "<b>ZEVO</b>"},
      // Multi-byte text is copied unchanged.
      {"<a>\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80</a>", "a", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
  };
  for (const row& r : rows) EXPECT_EQ(inner_of(r.markup, r.element), r.expected) << r.markup;
}

TEST(inner_html, raw_text_element_itself) {
  // The children of a script are written as they are (13.3: the parent of
  // the text is a script element).
  EXPECT_EQ(inner_of("<script>a<b&amp;</script>", "script"), "a<b&amp;");
  EXPECT_EQ(inner_of("<noscript>a<b&amp;</noscript>", "noscript"), "a&lt;b&amp;amp;");
}

TEST(inner_html, deep_nesting_does_not_exhaust_the_stack) {
  std::string markup = "<a>";
  const int depth = 200000;
  for (int i = 0; i < depth; ++i) markup += "<span>";
  std::string inner = inner_of(markup, "a");
  EXPECT_EQ(inner.size(), static_cast<std::size_t>(depth) * (6 + 7));
  EXPECT_TRUE(inner.starts_with("<span><span>"));
  EXPECT_TRUE(inner.ends_with("</span></span>"));
}

TEST(inner_html, of_the_document_node_begins_with_its_doctype) {
  auto doc = html::parse_document("<!DOCTYPE html><!--c--><p>x");
  ASSERT_TRUE(doc.has_value());
  EXPECT_EQ(html::inner_html(*doc, doc->root()),
            "<!DOCTYPE html><!--c--><html><head></head><body><p>x</p></body></html>");
}

TEST(inner_html, nodes_without_children_give_empty_text) {
  EXPECT_EQ(inner_of("<p></p>", "p"), "");
  EXPECT_EQ(inner_of("<br>", "br"), "");
}

}  // namespace
