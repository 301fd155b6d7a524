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
      // Text: &, U+00A0, < and > escaped; quotes stay.
      {"<a>x &amp; y &lt;z&gt; &nbsp;\"'</a>", "a", "x &amp; y &lt;z&gt; &nbsp;\"'"},
      // Attribute values: &, U+00A0, the double quote, and < and > as well
      // (the attribute mode's rule since 2025); the single quote stays.
      {"<p><i title='a&amp;b\"c<d>&nbsp;&apos;' lang=en></i></p>", "p",
       "<i title=\"a&amp;b&quot;c&lt;d&gt;&nbsp;'\" lang=\"en\"></i>"},
      {"<p><b title=\">\">x</b></p>", "p", "<b title=\"&gt;\">x</b>"},
      // Void elements have no end tag and no children; attributes keep
      // source order.
      {"<p><br><img src=x alt=y><input type=text><wbr>z</p>", "p",
       "<br><img src=\"x\" alt=\"y\"><input type=\"text\"><wbr>z"},
      {"<table><colgroup><col span=2></table>", "colgroup", "<col span=\"2\">"},
      {"<div><area><embed><hr><keygen><source><track><basefont><bgsound></div>", "div",
       "<area><embed><hr><keygen><source><track><basefont><bgsound>"},
      {"<head><base><link><meta></head>", "head", "<base><link><meta>"},
      {"<frameset><frame></frameset>", "frameset", "<frame>"},
      {"<object><param name=a></object>", "object", "<param name=\"a\">"},
      // Raw text below style, script, xmp, iframe, noembed, noframes,
      // plaintext (HTML elements only).
      {"<div><style>a<b>&amp;</style><script>if (a < b && c) {}</script></div>", "div",
       "<style>a<b>&amp;</style><script>if (a < b && c) {}</script>"},
      {"<div><xmp><i></xmp><iframe><i></iframe><noembed><i></noembed><noframes><i></noframes></div>",
       "div", "<xmp><i></xmp><iframe><i></iframe><noembed><i></noembed><noframes><i></noframes>"},
      {"<div><plaintext><i>&amp;", "div", "<plaintext><i>&amp;</plaintext>"},
      // An SVG style or script holds text, which is escaped.
      {"<div><svg><style>a&lt;b</style><script>&amp;</script></svg></div>", "div",
       "<svg><style>a&lt;b</style><script>&amp;</script></svg>"},
      // Parsed with scripting, noscript's content is raw text, and it is
      // written literally, so it parses back the same (see below for the
      // parse without scripting).
      {"<div><noscript><b>x</b>&amp;<</noscript></div>", "div",
       "<noscript><b>x</b>&amp;<</noscript>"},
      {"<head><noscript><link>&lt;</noscript></head>", "head", "<noscript><link>&lt;</noscript>"},
      // Only the text's parent counts: text after the noscript is escaped.
      {"<div><noscript>a</noscript><p><b>&lt;</b></p></div>", "div",
       "<noscript>a</noscript><p><b>&lt;</b></p>"},
      // No newline is added after pre, textarea or listing.
      {"<div><pre>\n\nx</pre><textarea>\n\ny</textarea><listing>\n\nz</listing></div>", "div",
       "<pre>\nx</pre><textarea>\ny</textarea><listing>\nz</listing>"},
      {"<div><!--c--><!----><!--a<b&--></div>", "div", "<!--c--><!----><!--a<b&-->"},
      // A template is written with its contents.
      {"<div><template><b>x</b></template></div>", "div", "<template><b>x</b></template>"},
      {"<template><b>x</b>y&amp;</template>", "template", "<b>x</b>y&amp;"},
      {"<div><template><template><i>&lt;</i></template></template></div>", "div",
       "<template><template><i>&lt;</i></template></template>"},
      // Foreign elements: adjusted local names, and attribute names with the
      // prefix of their namespace (xlink:, xml:, xmlns:; "xmlns" bare).
      {"<div><svg viewbox=0 xlink:href=a xml:lang=en><path/></svg><math><mi>x</mi></math></div>",
       "div",
       "<svg viewBox=\"0\" xlink:href=\"a\" xml:lang=\"en\"><path></path></svg><math><mi>x</mi></math>"},
      {"<div><svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=x><foreignobject>"
       "<p>&lt;</p></foreignobject><lineargradient/></svg></div>",
       "div",
       "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"x\"><foreignObject><p>&lt;</p>"
       "</foreignObject><linearGradient></linearGradient></svg>"},
      {"<div><math definitionurl=u xlink:show=new><mtext>&lt;&nbsp;</mtext></math></div>", "div",
       "<math definitionURL=\"u\" xlink:show=\"new\"><mtext>&lt;&nbsp;</mtext></math>"},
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

TEST(inner_html, noscript_text_follows_the_scripting_flag_of_the_parse) {
  // Without scripting noscript's content is markup, and its text is
  // escaped; with it, the content is one raw text node, written literally.
  struct row {
    std::string_view markup;
    bool scripting;
    std::string_view expected;
  };
  const row rows[] = {
      {"<div><noscript><b>&lt;</b></noscript></div>", false, "<noscript><b>&lt;</b></noscript>"},
      {"<div><noscript>a&amp;b&lt;</noscript></div>", false, "<noscript>a&amp;b&lt;</noscript>"},
      {"<div><noscript>a&amp;b&lt;</noscript></div>", true, "<noscript>a&amp;b&lt;</noscript>"},
      {"<div><noscript><!--<b>--></noscript></div>", true, "<noscript><!--<b>--></noscript>"},
  };
  for (const row& r : rows)
    EXPECT_EQ(inner_of(r.markup, "div", r.scripting), r.expected) << r.markup << r.scripting;

  // The noscript serialized itself: its text's parent is the noscript.
  EXPECT_EQ(inner_of("<noscript>a<b&amp;</noscript>", "noscript", true), "a<b&amp;");
  EXPECT_EQ(inner_of("<body><noscript>a&lt;b</noscript>", "noscript", false), "a&lt;b");

  // A fragment remembers the flag of its own parse.
  for (const bool scripting : {true, false}) {
    html::parse_options options;
    options.scripting = scripting;
    auto doc = html::parse_fragment("<noscript><i>&amp;</noscript>", "div",
                                    html::element_namespace::html, options);
    ASSERT_TRUE(doc.has_value());
    EXPECT_EQ(doc->scripting(), scripting);
    EXPECT_EQ(html::inner_html(*doc, doc->fragment_root()),
              scripting ? "<noscript><i>&amp;</noscript>" : "<noscript><i>&amp;</i></noscript>");
  }
}

TEST(inner_html, raw_text_element_itself) {
  // The children of a script are written as they are (13.3: the parent of
  // the text is a script element).
  EXPECT_EQ(inner_of("<script>a<b&amp;</script>", "script"), "a<b&amp;");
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
