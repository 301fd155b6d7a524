// The node tree and the parse entry points: what the tree holds beyond the
// html5lib dumps (ids, creation order, template contents, modes, limits).
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <string>
#include <vector>

#include "html/html.h"

namespace {

using html::element_namespace;
using html::no_node;
using html::node_id;
using html::node_kind;
using html::tag;

html::document parse(std::string_view text, bool scripting = true) {
  html::parse_options options;
  options.scripting = scripting;
  auto doc = html::parse_document(text, options);
  EXPECT_TRUE(doc.has_value());
  return std::move(*doc);
}

// The first element named `name` in creation order.
node_id find(const html::document& doc, std::string_view name) {
  for (node_id n = 0; n < doc.size(); ++n) {
    if (doc.kind(n) == node_kind::element && doc.local_name(n) == name) return n;
  }
  return no_node;
}

node_id body(const html::document& doc) { return find(doc, "body"); }

std::size_t child_count(const html::document& doc, node_id parent) {
  std::size_t n = 0;
  for (node_id c = doc.first_child(parent); c != no_node; c = doc.next_sibling(c)) ++n;
  return n;
}

TEST(tree, document_node_first_and_ids_in_creation_order) {
  html::document doc = parse("<!DOCTYPE html><p id=a>x<b>y</b></p><!--c-->");
  EXPECT_EQ(doc.kind(doc.root()), node_kind::document);
  EXPECT_EQ(doc.parent(doc.root()), no_node);
  std::vector<std::string_view> names;
  for (node_id n = 0; n < doc.size(); ++n) {
    if (doc.kind(n) == node_kind::element) names.push_back(doc.local_name(n));
  }
  EXPECT_EQ(names, (std::vector<std::string_view>{"html", "head", "body", "p", "b"}));
  node_id p = find(doc, "p");
  ASSERT_NE(p, no_node);
  EXPECT_TRUE(doc.is(p, tag::p));
  EXPECT_FALSE(doc.is(p, tag::p, element_namespace::svg));
  EXPECT_EQ(doc.parent(p), body(doc));
  ASSERT_NE(doc.attribute_value(p, "id"), nullptr);
  EXPECT_EQ(*doc.attribute_value(p, "id"), "a");
  EXPECT_EQ(doc.attribute_value(p, "class"), nullptr);
  // Siblings link both ways.
  node_id text = doc.first_child(p);
  node_id b = doc.next_sibling(text);
  EXPECT_EQ(doc.data(text), "x");
  EXPECT_EQ(doc.previous_sibling(b), text);
  EXPECT_EQ(doc.last_child(p), b);
  EXPECT_EQ(doc.kind(doc.last_child(body(doc))), node_kind::comment);
}

TEST(tree, template_contents_are_the_first_child_fragment) {
  html::document doc = parse("<template id=t><div><b>x</b></div></template>");
  node_id t = find(doc, "template");
  ASSERT_NE(t, no_node);
  node_id contents = doc.template_contents(t);
  ASSERT_NE(contents, no_node);
  EXPECT_EQ(doc.kind(contents), node_kind::document_fragment);
  EXPECT_EQ(doc.first_child(t), contents);
  EXPECT_EQ(doc.parent(contents), t);
  EXPECT_EQ(contents, t + 1) << "the fragment is created right after its template";
  node_id div = find(doc, "div");
  EXPECT_EQ(doc.parent(div), contents);
  EXPECT_EQ(doc.template_contents(div), no_node);
  EXPECT_EQ(html::inner_html(doc, t), "<div><b>x</b></div>");
}

TEST(tree, adjacent_text_joins_into_one_node) {
  // Character references, a dropped U+0000 and foster parenting all leave
  // one text node behind.
  struct row {
    std::string_view markup;
    std::string_view parent;
    std::string_view text;
  };
  const row rows[] = {
      {"<p>a&amp;b&#x43;c</p>", "p", "a&bCc"},
      {std::string_view("<p>a\0b</p>", 10), "p", "ab"},
      {"<div><table>x<tr>y</tr>z</table></div>", "div", "xyz"},
  };
  for (const row& r : rows) {
    html::document doc = parse(r.markup);
    node_id parent = find(doc, r.parent);
    ASSERT_NE(parent, no_node) << r.markup;
    node_id text = doc.first_child(parent);
    ASSERT_NE(text, no_node) << r.markup;
    EXPECT_EQ(doc.kind(text), node_kind::text) << r.markup;
    EXPECT_EQ(doc.data(text), r.text) << r.markup;
  }
  html::document split = parse("<p>a<!---->b</p>");
  EXPECT_EQ(child_count(split, find(split, "p")), 3u);
}

TEST(tree, byte_order_mark_at_the_start_is_skipped) {
  html::document doc = parse("\xEF\xBB\xBFx");
  node_id text = doc.first_child(body(doc));
  ASSERT_NE(text, no_node);
  EXPECT_EQ(doc.data(text), "x");
  // Only the very first one: a second is content.
  html::document twice = parse("\xEF\xBB\xBF\xEF\xBB\xBFx");
  EXPECT_EQ(twice.data(twice.first_child(body(twice))), "\xEF\xBB\xBFx");
}

TEST(tree, fragment_keeps_a_leading_zero_width_no_break_space) {
  // Only a document's text can start with a byte order mark; a fragment's
  // first U+FEFF is content, so serializing and parsing again keeps it.
  auto doc = html::parse_fragment("\xEF\xBB\xBFg&gt;<b>x</b>", "div", element_namespace::html);
  ASSERT_TRUE(doc.has_value());
  const std::string markup = html::inner_html(*doc, doc->fragment_root());
  EXPECT_EQ(markup, "\xEF\xBB\xBFg&gt;<b>x</b>");
  auto again = html::parse_fragment(markup, "div", element_namespace::html);
  EXPECT_EQ(html::debug_dump(*again), html::debug_dump(*doc));
}

TEST(tree, selectedcontent_inside_the_option_it_mirrors_is_left_alone) {
  // A selectedcontent that ends up inside the very option whose children it
  // receives would be filled with copies of itself without end (found by
  // fuzzing: the parse ran out of stack).
  const char* const inputs[] = {
      "<select><option>x<b><selectedcontent></selectedcontent></b><option>y</select>",
      "<select><option>x<i>i<b>ib</i>b<selectedcontent></selectedcontent><option>x</select>",
      "<select><rutto\xEF\xBF\xBD\x1C\xEF\xBF\xBD:\xEF\xBF\xBD-\xEF\xBF\xBDtto\xEF\xBF\xBD"
      "\x1C\xEF\xBF\xBD:\xEF\xBF\xBD-\xEF\xBF\xBD<selectedcontent></\xEF\xBF\xBDutton><op"
      "tion>x<i>i<b>ib</i>b\xEF\xBF\xBD<selectedcontent></\xEF\xBF\xBDutton><option>x<i>i"
      "<b>ib</i>b",
  };
  for (const char* input : inputs) {
    html::document doc = parse(input);
    EXPECT_LT(doc.size(), 200u) << input;
  }
}

TEST(tree, cloned_formatting_element_keeps_its_attributes_across_storage_growth) {
  // Reconstructing the active formatting elements clones <b> with all of
  // its attributes into the same attribute storage; the copy must survive
  // that storage growing (and moving) midway (found by fuzzing: a read of
  // freed memory).
  for (const int count : {60, 100, 200}) {
    std::string markup = "<p><b";
    for (int i = 0; i < count; ++i) markup += " a" + std::to_string(i) + "=v" + std::to_string(i);
    markup += "></p>x";
    html::document doc = parse(markup);
    std::vector<node_id> bs;
    for (node_id n = 0; n < doc.size(); ++n) {
      if (doc.is(n, html::tag::b)) bs.push_back(n);
    }
    ASSERT_EQ(bs.size(), 2u) << count;
    const auto original = doc.attributes(bs[0]);
    const auto clone = doc.attributes(bs[1]);
    ASSERT_EQ(clone.size(), static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < clone.size(); ++i) {
      EXPECT_EQ(clone[i].name, original[i].name) << count;
      EXPECT_EQ(clone[i].value, "v" + std::to_string(i)) << count;
    }
  }
}

TEST(tree, empty_text_gives_html_head_body) {
  html::document doc = parse("");
  EXPECT_EQ(html::debug_dump(doc), "| <html>\n|   <head>\n|   <body>\n");
  EXPECT_EQ(doc.mode(), html::quirks_mode::quirks);
}

TEST(tree, quirks_mode_from_the_doctype) {
  struct row {
    std::string_view markup;
    html::quirks_mode mode;
  };
  using html::quirks_mode;
  const row rows[] = {
      {"<!DOCTYPE html>", quirks_mode::no_quirks},
      {"<!doctype HTML SYSTEM \"about:legacy-compat\">", quirks_mode::no_quirks},
      {"x", quirks_mode::quirks},
      {"<!DOCTYPE foo>", quirks_mode::quirks},
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">", quirks_mode::quirks},
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" \"http://www.w3.org/TR/html4/loose.dtd\">",
       quirks_mode::limited_quirks},
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" \"x\">",
       quirks_mode::limited_quirks},
      {"<!DOCTYPE html PUBLIC \"-//w3c//dtd html 3.2 final//en\">", quirks_mode::quirks},
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\">", quirks_mode::no_quirks},
      {"<!DOCTYPE html SYSTEM \"http://www.ibm.com/data/dtd/v11/ibmxhtml1-transitional.dtd\">",
       quirks_mode::quirks},
  };
  for (const row& r : rows) EXPECT_EQ(parse(r.markup).mode(), r.mode) << r.markup;
}

TEST(tree, scripting_flag_decides_noscript_content) {
  for (std::string_view markup :
       {"<head><noscript><a>x</a></noscript></head>", "<body><noscript><a>x</a></noscript>"}) {
    html::document on = parse(markup, true);
    EXPECT_EQ(find(on, "a"), no_node) << markup << ": raw text with scripting on";
    EXPECT_EQ(on.data(on.first_child(find(on, "noscript"))), "<a>x</a>");
    html::document off = parse(markup, false);
    EXPECT_NE(find(off, "a"), no_node) << markup << ": elements with scripting off";
  }
}

TEST(tree, foreign_names_and_attributes) {
  html::document doc = parse(
      "<svg viewbox=0 xlink:href=a xml:lang=en xmlns:xlink=b><clippath/></svg>"
      "<math definitionurl=u><mi>x</mi></math>");
  node_id svg = find(doc, "svg");
  ASSERT_NE(svg, no_node);
  EXPECT_EQ(doc.element_ns(svg), element_namespace::svg);
  EXPECT_TRUE(doc.is(svg, tag::svg, element_namespace::svg));
  auto attrs = doc.attributes(svg);
  ASSERT_EQ(attrs.size(), 4u);
  EXPECT_EQ(attrs[0].name, "viewBox");
  EXPECT_EQ(attrs[0].ns, html::attribute_namespace::none);
  EXPECT_EQ(attrs[1].name, "href");
  EXPECT_EQ(attrs[1].ns, html::attribute_namespace::xlink);
  EXPECT_EQ(attrs[1].prefix(), "xlink");
  EXPECT_EQ(attrs[2].prefix(), "xml");
  EXPECT_EQ(attrs[3].name, "xlink");
  EXPECT_EQ(attrs[3].prefix(), "xmlns");
  EXPECT_NE(find(doc, "clipPath"), no_node);
  node_id math = find(doc, "math");
  EXPECT_EQ(doc.element_ns(math), element_namespace::mathml);
  EXPECT_EQ(doc.attributes(math)[0].name, "definitionURL");
  EXPECT_EQ(doc.element_ns(find(doc, "mi")), element_namespace::mathml);
}

// Trees a differential run against a second conformant parser found ours
// to get wrong, in the html5lib dump format.
TEST(tree, differential_findings) {
  struct case_ {
    const char* input;
    const char* fragment_context;  // nullptr: a document parse
    const char* dump;
  };
  const case_ cases[] = {
      // "in column group", anything else, below a template: each character
      // that is not white space is ignored on its own, the white space kept.
      {"<template><col>x y", nullptr,
       "| <html>\n|   <head>\n|     <template>\n|       content\n|         <col>\n"
       "|         \" \"\n|   <body>\n"},
      {"D ", "colgroup", "| \" \"\n"},
      {"a\tb\xC3\xA9 c", "colgroup", "| \"\t \"\n"},
      // The attribute xmlns is in the XMLNS namespace; the dump names the
      // namespace, not the (empty) prefix.
      {"<svg xmlns=\"\" xmlns:xlink=x>", nullptr,
       "| <html>\n|   <head>\n|   <body>\n|     <svg svg>\n|       xmlns xlink=\"x\"\n"
       "|       xmlns xmlns=\"\"\n"},
  };
  for (const case_& c : cases) {
    auto doc = c.fragment_context
                   ? html::parse_fragment(c.input, c.fragment_context, element_namespace::html)
                   : html::parse_document(c.input);
    ASSERT_TRUE(doc.has_value());
    EXPECT_EQ(html::debug_dump(*doc), c.dump) << c.input;
  }
}

// "In body" rules that no html5lib tree reaches, in the html5lib dump format.
TEST(tree, in_body_rules_beyond_the_conformance_trees) {
  struct case_ {
    const char* what;
    const char* input;
    const char* dump;
  };
  const case_ cases[] = {
      // A second <html> or <body> adds the attributes its element lacks,
      // after others' attributes were stored behind the element's own.
      {"attributes added to html and body",
       "<html a=1><body b=1><p c=1 d=1><html a=2 e=2><body b=2 f=2>",
       "| <html>\n|   a=\"1\"\n|   e=\"2\"\n|   <head>\n|   <body>\n|     b=\"1\"\n"
       "|     f=\"2\"\n|     <p>\n|       c=\"1\"\n|       d=\"1\"\n"},
      // </dd> and </dt> close their element and what is open inside it.
      {"</dd> and </dt>", "<dl><dd>a<span>b</dd>c</dl><dt>x</dt>y",
       "| <html>\n|   <head>\n|   <body>\n|     <dl>\n|       <dd>\n|         \"a\"\n"
       "|         <span>\n|           \"b\"\n|       \"c\"\n|     <dt>\n|       \"x\"\n"
       "|     \"y\"\n"},
      // The selected option's content cloned into selectedcontent: a
      // template's copy gets copies of its contents, nested ones too.
      {"template cloned into selectedcontent",
       "<select><button><selectedcontent></selectedcontent></button>"
       "<option><template><b>t</b><template>i</template></template>x</option></select>",
       "| <html>\n|   <head>\n|   <body>\n|     <select>\n|       <button>\n"
       "|         <selectedcontent>\n|           <template>\n|             content\n"
       "|               <b>\n|                 \"t\"\n|               <template>\n"
       "|                 content\n|                   \"i\"\n|           \"x\"\n"
       "|       <option>\n|         <template>\n|           content\n|             <b>\n"
       "|               \"t\"\n|             <template>\n|               content\n"
       "|                 \"i\"\n|         \"x\"\n"},
  };
  for (const case_& c : cases) {
    EXPECT_EQ(html::debug_dump(parse(c.input)), c.dump) << c.what;
  }
}

TEST(tree, fragment_in_a_raw_text_context_is_all_text) {
  // The fragment parsing algorithm starts the tokenizer in the state the
  // context element's content is read in (WHATWG HTML, 13.4): noscript's
  // is raw text only with scripting on.
  const std::string_view all_text = "| \"<b>x</b>&amp;\"\n";
  for (const char* context : {"style", "xmp", "iframe", "noembed", "noframes", "noscript"}) {
    auto doc = html::parse_fragment("<b>x</b>&amp;", context, element_namespace::html);
    ASSERT_TRUE(doc.has_value());
    EXPECT_EQ(html::debug_dump(*doc), all_text) << context;
  }
  html::parse_options scripting_off;
  scripting_off.scripting = false;
  auto markup =
      html::parse_fragment("<b>x</b>&amp;", "noscript", element_namespace::html, scripting_off);
  ASSERT_TRUE(markup.has_value());
  EXPECT_EQ(html::debug_dump(*markup), "| <b>\n|   \"x\"\n| \"&\"\n");
}

TEST(tree, nodes_the_parser_detaches_keep_no_parent) {
  // <frameset> while the implied body is still "frameset-ok" takes the body out.
  html::document doc = parse("<div><frameset>");
  node_id b = body(doc);
  ASSERT_NE(b, no_node);
  EXPECT_EQ(doc.parent(b), no_node);
  EXPECT_NE(doc.parent(find(doc, "frameset")), no_node);
}

TEST(tree, tag_ids_round_trip) {
  for (int i = 1; i < static_cast<int>(tag::count_); ++i) {
    tag t = static_cast<tag>(i);
    EXPECT_EQ(html::lookup_tag(html::tag_name(t)), t) << html::tag_name(t);
  }
  EXPECT_EQ(html::lookup_tag("foreignobject"), tag::unknown) << "lookup is case-sensitive";
  EXPECT_EQ(html::lookup_tag("custom-element"), tag::unknown);
  EXPECT_EQ(html::lookup_tag(""), tag::unknown);
}

TEST(tree, parse_errors_are_counted) {
  EXPECT_EQ(parse("<!DOCTYPE html><p>x</p>").parse_error_count(), 0u);
  EXPECT_GT(parse("<p></x>").parse_error_count(), 0u);
}

TEST(tree, fragment_children_hang_under_the_root) {
  auto doc = html::parse_fragment("<td>a</td><td>b", "tr", element_namespace::html);
  ASSERT_TRUE(doc.has_value());
  node_id root = doc->fragment_root();
  ASSERT_NE(root, no_node);
  EXPECT_EQ(doc->local_name(root), "html");
  EXPECT_EQ(child_count(*doc, root), 2u);
  EXPECT_EQ(html::inner_html(*doc, root), "<td>a</td><td>b</td>");
  EXPECT_EQ(parse("x").fragment_root(), no_node);
}

TEST(tree, text_of_four_gibibytes_is_refused_before_parsing) {
  // 2^32 bytes of untouched, unbacked address space: the parser must refuse
  // it on its length alone.
  const std::size_t size = std::size_t{1} << 32;
  void* p = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(p, MAP_FAILED);
  std::string_view huge(static_cast<const char*>(p), size);
  auto doc = html::parse_document(huge);
  ASSERT_FALSE(doc.has_value());
  EXPECT_EQ(doc.error(), html::parse_error::input_too_large);
  EXPECT_FALSE(html::describe(doc.error()).empty());
  auto fragment = html::parse_fragment(huge, "div", element_namespace::html);
  EXPECT_FALSE(fragment.has_value());
  munmap(p, size);
}

}  // namespace
