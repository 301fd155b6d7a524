#include "selectors/selectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A compact rendering of a parsed selector list, to compare against.
std::string render(const selectors::selector_list& list) {
  std::string out;
  for (const auto& s : list.selectors) {
    if (!out.empty()) out += " , ";
    for (std::size_t i = 0; i < s.compounds.size(); ++i) {
      if (i) out += s.combinators[i - 1] == selectors::combinator::child ? " > " : " _ ";
      const auto& c = s.compounds[i];
      out += c.type_name.empty() ? "*" : c.type_name;
      for (const auto& p : c.positions)
        out += "(" + std::to_string(p.a) + "n" + (p.b < 0 ? "" : "+") + std::to_string(p.b) + ")";
    }
  }
  return out;
}

TEST(selector_parse, accepts_the_supported_grammar) {
  const struct {
    const char* text;
    const char* parsed;
  } cases[] = {
      {"div:nth-child(1)>div:nth-child(1)>h3:nth-child(3)>div:nth-child(1)>strong:nth-child(1)>a:nth-child(1)",
       "div(0n+1) > div(0n+1) > h3(0n+3) > div(0n+1) > strong(0n+1) > a(0n+1)"},
      {"a", "a"},
      {"*", "*"},
      {"  div  >  a  ", "div > a"},
      {"div a", "div _ a"},
      {"div\t\n a>b", "div _ a > b"},
      {"a, b", "a , b"},
      {":first-child", "*(0n+1)"},
      {"li:FIRST-CHILD:Nth-Child(odd)", "li(0n+1)(2n+1)"},
      {":nth-child(even)", "*(2n+0)"},
      {":nth-child( EVEN )", "*(2n+0)"},
      {":nth-child(n)", "*(1n+0)"},
      {":nth-child(-n+3)", "*(-1n+3)"},
      {":nth-child(+n)", "*(1n+0)"},
      {":nth-child(2n+1)", "*(2n+1)"},
      {":nth-child(2N - 1)", "*(2n-1)"},
      {":nth-child(2n- 1)", "*(2n-1)"},
      {":nth-child(2n +1)", "*(2n+1)"},
      {":nth-child(-2n+ 5)", "*(-2n+5)"},
      {":nth-child(+7)", "*(0n+7)"},
      {":nth-child(-7)", "*(0n-7)"},
      {":nth-child( 3 )", "*(0n+3)"},
      {"svg|a", nullptr},
  };
  for (const auto& c : cases) {
    auto parsed = selectors::parse(c.text);
    if (!c.parsed) {
      EXPECT_FALSE(parsed) << c.text;
      continue;
    }
    ASSERT_TRUE(parsed) << c.text << ": " << selectors::describe(parsed.error());
    EXPECT_EQ(render(*parsed), c.parsed) << c.text;
  }
}

TEST(selector_parse, rejects_everything_else_with_a_position) {
  // clang-format off
  const char* cases[] = {
      "", " ", "div >", "> div", "div >> a", "a,", ",a", "div.class", "#id", "a[href]",
      "a:hover", "a::before", "a:nth-child()", "a:nth-child(1", "a:nth-child(2 n)",
      "a:nth-child(+ 2)", "a:nth-child(- n)", "a:nth-child(2n+-1)", "a:nth-child(2n + )",
      "a:nth-child(odd 1)", "a:nth-child(1 of b)", "a:nth-child(99999999999)", "a + b",
      "a ~ b", "\\61", "a:", "a:first-child()",
  };
  // clang-format on
  for (const char* text : cases) {
    auto parsed = selectors::parse(text);
    EXPECT_FALSE(parsed) << "accepted: '" << text << "'";
  }
  struct case_ {
    const char* text;
    selectors::syntax_error kind;
    std::size_t offset;
  };
  using selectors::syntax_error;
  const case_ located[] = {
      {"", syntax_error::expected_selector, 0},
      {"div >", syntax_error::expected_selector, 5},
      {"div.class", syntax_error::unsupported_syntax, 3},
      {"a:hover", syntax_error::unsupported_pseudo_class, 2},
      {"a:nth-child(1", syntax_error::expected_close_parenthesis, 13},
      {"a:nth-child(+ 2)", syntax_error::expected_digits_or_n, 13},
      {"a:nth-child(99999999999)", syntax_error::number_too_large, 21},
  };
  for (const case_& c : located) {
    auto parsed = selectors::parse(c.text);
    ASSERT_FALSE(parsed) << c.text;
    EXPECT_EQ(parsed.error().kind, c.kind) << c.text << ": " << selectors::describe(parsed.error());
    EXPECT_EQ(parsed.error().offset, c.offset) << c.text;
  }
}

TEST(an_plus_b, matches_positions_of_the_form_an_plus_b) {
  auto positions = [](selectors::an_plus_b f) {
    std::vector<int> out;
    for (int p = 1; p <= 10; ++p)
      if (f.matches(p)) out.push_back(p);
    return out;
  };
  EXPECT_EQ(positions({0, 3}), (std::vector<int>{3}));
  EXPECT_EQ(positions({2, 1}), (std::vector<int>{1, 3, 5, 7, 9}));
  EXPECT_EQ(positions({2, 0}), (std::vector<int>{2, 4, 6, 8, 10}));
  EXPECT_EQ(positions({-1, 3}), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(positions({3, -1}), (std::vector<int>{2, 5, 8}));
  EXPECT_EQ(positions({0, -1}), (std::vector<int>{}));
  EXPECT_EQ(positions({-2, 0}), (std::vector<int>{}));
}

// The local names of the selected elements, and for each its first
// attribute's value (the fixtures label elements with id="...").
std::vector<std::string> selected_ids(const char* selector, const char* markup) {
  auto doc = html::parse_document(markup);
  auto list = selectors::parse(selector);
  EXPECT_TRUE(doc && list);
  std::vector<std::string> ids;
  for (html::node_id n : selectors::select(*list, *doc)) {
    auto id = doc->attribute_value(n, "id");
    ids.emplace_back(id ? std::string(*id) : std::string(doc->local_name(n)));
  }
  return ids;
}

using ids = std::vector<std::string>;

TEST(select, matches_right_to_left_by_name_and_element_position) {
  // Text and comments between siblings do not count as positions.
  EXPECT_EQ(selected_ids("p>b:nth-child(3)",
                         "<p>x<i></i><!--c-->y<i></i> <b id=yes></b><b id=no></b></p>"),
            ids{"yes"});
  EXPECT_EQ(selected_ids("p>b:first-child", "<p>text <!--c--><b id=yes></b><b id=no></b></p>"),
            ids{"yes"});
  // Descendant vs child.
  EXPECT_EQ(selected_ids("div a", "<div><span><a id=deep></a></span><a id=direct></a></div>"),
            (ids{"deep", "direct"}));
  EXPECT_EQ(selected_ids("div>a", "<div><span><a id=deep></a></span><a id=direct></a></div>"),
            ids{"direct"});
  // Type selectors are case-insensitive for HTML elements, exact elsewhere.
  EXPECT_EQ(selected_ids("DIV>A", "<div><a id=x></a></div>"), ids{"x"});
  EXPECT_EQ(selected_ids("foreignObject", "<svg><foreignObject id=f></foreignObject></svg>"),
            ids{"f"});
  // The namespace plays no part.
  EXPECT_EQ(selected_ids("svg>a", "<svg><a id=svg-a></a></svg>"), ids{"svg-a"});
}

TEST(select, matches_one_element_as_select_judges_it) {
  auto doc = html::parse_document("<div><p><a id=in></a></p><a id=out></a></div>");
  auto list = selectors::parse("p > a, i");
  ASSERT_TRUE(doc && list);
  const std::vector<html::node_id> selected = selectors::select(*list, *doc);
  std::size_t matched = 0;
  for (html::node_id n = 0; n < doc->size(); ++n) {
    if (doc->kind(n) != html::node_kind::element) continue;
    const bool is_selected = std::find(selected.begin(), selected.end(), n) != selected.end();
    EXPECT_EQ(selectors::matches(*list, *doc, n), is_selected) << doc->local_name(n);
    matched += is_selected;
  }
  EXPECT_EQ(matched, 1u);
}

TEST(select, a_non_element_parent_ends_the_chain) {
  // The html element's parent is the document: "* > html" cannot match.
  EXPECT_EQ(selected_ids("*>html", "<p>"), ids{});
  EXPECT_EQ(selected_ids("html", "<p>"), ids{"html"});
  // Template contents sit under a fragment node, not under the template.
  EXPECT_EQ(selected_ids("template>b", "<template><b id=inside></b></template>"), ids{});
  EXPECT_EQ(selected_ids("template b", "<template><b id=inside></b></template>"), ids{});
  EXPECT_EQ(selected_ids("i>b", "<template><i><b id=inside></b></i></template>"), ids{"inside"});
}

}  // namespace
