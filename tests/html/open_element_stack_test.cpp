// The stack of open elements on its own: the scope tests and their
// boundaries in each namespace, what the stack keeps per name and per kind
// of element behind their quick answers, and the ways rules pop and
// rearrange the stack.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tree_builder/open_element_stack.h"
#include "tree_records.h"

namespace {

using html::no_node;
using html::node_id;
using html::tag;

struct stack_fixture : ::testing::Test {
  tree_records::records r;
  html::open_element_stack stack{r.nodes};

  // Pushes an element per name, top first; returns their ids.
  std::vector<node_id> push(const std::vector<std::string_view>& names) {
    std::vector<node_id> ids;
    for (std::string_view name : names) {
      ids.push_back(r.element(name));
      stack.push(ids.back());
    }
    return ids;
  }
  std::string names() const {
    std::string s;
    for (node_id n : stack.slots()) {
      if (n != no_node) s += (s.empty() ? "" : " ") + std::string(r.nodes[n].str);
    }
    return s;
  }
};

struct scope_case {
  const char* name;
  std::vector<std::string_view> stack;
  tag target;
  bool in_scope, in_list_item_scope, in_button_scope, in_table_scope;
};

// Named, so that test names stay short and stable.
void PrintTo(const scope_case& c, std::ostream* os) { *os << c.name; }

class scope_tests : public stack_fixture, public ::testing::WithParamInterface<scope_case> {};

TEST_P(scope_tests, find_the_element_or_stop_at_a_boundary) {
  const scope_case& c = GetParam();
  push(c.stack);
  EXPECT_EQ(stack.has_in_scope(c.target), c.in_scope);
  EXPECT_EQ(stack.has_in_list_item_scope(c.target), c.in_list_item_scope);
  EXPECT_EQ(stack.has_in_button_scope(c.target), c.in_button_scope);
  EXPECT_EQ(stack.has_in_table_scope(c.target), c.in_table_scope);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    open_element_stack, scope_tests,
    ::testing::Values(
        scope_case{"p_open", {"html", "body", "p"}, tag::p, true, true, true, true},
        // Each variant adds its own boundaries.
        scope_case{"button_bounds_button_scope", {"html", "body", "p", "button"},
                   tag::p, true, true, false, true},
        scope_case{"ol_bounds_list_item_scope", {"html", "body", "li", "ol"},
                   tag::li, true, false, true, true},
        scope_case{"table_bounds_all", {"html", "body", "p", "table"}, tag::p, false, false, false, false},
        // A cell bounds every scope but table scope.
        scope_case{"cell_bounds_all_but_table_scope", {"html", "table", "tbody", "tr", "td"},
                   tag::tr, false, false, false, true},
        scope_case{"template_bounds_all", {"html", "p", "template", "div"},
                   tag::p, false, false, false, false},
        // MathML and SVG boundaries are their special elements, and table
        // scope has none of them.
        scope_case{"svg_special_bounds_all_but_table_scope", {"html", "body", "p", "svg:foreignObject"},
                   tag::p, false, false, false, true},
        scope_case{"mathml_special_bounds_all_but_table_scope", {"html", "body", "p", "math:mi"},
                   tag::p, false, false, false, true},
        scope_case{"svg_other_is_no_boundary", {"html", "body", "p", "svg:g"},
                   tag::p, true, true, true, true},
        // Only HTML elements are found: an SVG element with an HTML name is
        // not, and neither is an element that is not open.
        scope_case{"svg_p_is_not_html_p", {"html", "body", "svg:p"}, tag::p, false, false, false, false},
        scope_case{"not_open", {"html", "body", "div"}, tag::p, false, false, false, false}),
    [](const ::testing::TestParamInfo<scope_case>& p) { return std::string(p.param.name); });
// clang-format on

TEST_F(stack_fixture, the_node_and_heading_scope_tests_stop_at_the_same_boundaries) {
  auto ids = push({"html", "body", "h2", "div"});
  EXPECT_TRUE(stack.has_heading_in_scope());
  EXPECT_TRUE(stack.has_node_in_scope(ids[2]));
  stack.push(r.element("svg:desc"));
  EXPECT_FALSE(stack.has_heading_in_scope());
  EXPECT_FALSE(stack.has_node_in_scope(ids[2]));
  EXPECT_TRUE(stack.has_node_in_scope(stack.current_node()));
  EXPECT_FALSE(stack.has_node_in_scope(r.element("div")));  // never pushed
}

TEST_F(stack_fixture, the_lowest_of_each_name_follows_every_change_also_for_other_names) {
  auto ids = push({"html", "body", "div", "x-widget", "div", "x-widget"});
  EXPECT_EQ(stack.last(tag::div), ids[4]);
  EXPECT_TRUE(stack.may_contain(tag::unknown, "x-widget"));
  EXPECT_FALSE(stack.may_contain(tag::unknown, "x-other"));
  EXPECT_FALSE(stack.may_contain(tag::span, "span"));
  stack.pop();
  stack.remove(ids[3]);
  EXPECT_FALSE(stack.may_contain(tag::unknown, "x-widget"));
  EXPECT_FALSE(stack.contains(ids[3]));
  node_id clone = r.element("div");
  stack.replace(stack.index_of(ids[2]), clone);  // the upper div, by a clone
  EXPECT_EQ(stack.last(tag::div), ids[4]);
  stack.pop();
  EXPECT_EQ(stack.last(tag::div), clone);
  EXPECT_FALSE(stack.contains(ids[2]));
  EXPECT_EQ(names(), "html body div");
  stack.pop();
  EXPECT_FALSE(stack.has(tag::div));
}

TEST_F(stack_fixture, the_kinds_of_element_the_rules_look_for_follow_pushes_and_removals) {
  auto ids = push({"html", "body", "li", "div", "p", "span"});
  // The li start tag looks past address, div and p, not past li.
  EXPECT_EQ(stack.last_special_not_passed_by_list_items(), ids[2]);
  EXPECT_EQ(stack.last_special(), ids[4]);
  EXPECT_EQ(stack.first_special_below(stack.index_of(ids[2])), ids[3]);
  EXPECT_EQ(stack.first_special_below(stack.index_of(ids[4])), no_node);
  EXPECT_FALSE(stack.all_may_stay_open());  // div and span
  node_id form = r.element("form");
  stack.push(form);
  push({"svg:desc", "svg:g"});
  EXPECT_EQ(stack.last_special_not_passed_by_list_items(), stack.slot(stack.slot_count() - 2));
  stack.pop_until(tag::form);
  stack.push(form);
  stack.push(r.element("p"));
  stack.remove(form);  // from the middle, as </form> does
  EXPECT_EQ(stack.last_special_not_passed_by_list_items(), ids[2]);
  EXPECT_EQ(names(), "html body li div p span p");
  stack.pop_until(tag::li);
  EXPECT_TRUE(stack.all_may_stay_open());
}

TEST_F(stack_fixture, popping_until_an_element_takes_it_and_everything_below_it) {
  auto ids = push({"html", "body", "div", "p", "div", "span"});
  stack.pop_until(tag::div);
  EXPECT_EQ(names(), "html body div p");
  stack.pop_until(tag::table);  // none open: nothing happens
  EXPECT_EQ(names(), "html body div p");
  stack.pop_until_node(r.element("p"));  // not on the stack
  EXPECT_EQ(names(), "html body div p");
  stack.pop_until_node(ids[2]);
  EXPECT_EQ(names(), "html body");
  push({"table", "tbody", "tr", "th", "b"});
  stack.pop_until_one_of({tag::td, tag::th});
  EXPECT_EQ(names(), "html body table tbody tr");
}

TEST_F(stack_fixture, implied_end_tags_and_table_contexts) {
  push({"html", "body", "li", "p", "dd", "option"});
  stack.generate_implied_end_tags(tag::li);
  EXPECT_EQ(names(), "html body li");
  stack.generate_implied_end_tags();
  EXPECT_EQ(names(), "html body");

  push({"table", "tbody", "tr", "td", "p"});
  stack.generate_implied_end_tags();
  EXPECT_EQ(names(), "html body table tbody tr td");
  stack.generate_all_implied_end_tags_thoroughly();
  EXPECT_EQ(names(), "html body table");

  push({"tbody", "tr", "td", "div"});
  stack.clear_back_to_table_row_context();
  EXPECT_EQ(names(), "html body table tbody tr");
  stack.clear_back_to_table_body_context();
  EXPECT_EQ(names(), "html body table tbody");
  stack.clear_back_to_table_context();
  EXPECT_EQ(names(), "html body table");
  push({"template", "div"});
  stack.clear_back_to_table_context();  // a template stops it too
  EXPECT_EQ(names(), "html body table template");
}

TEST_F(stack_fixture, move_below_puts_a_clone_below_an_element_in_place_of_its_original) {
  auto ids = push({"html", "body", "b", "i", "div", "p"});
  node_id fresh = r.element("b");
  stack.move_below(ids[2], fresh, ids[4]);
  EXPECT_EQ(names(), "html body i div b p");
  EXPECT_EQ(stack.index_of(fresh), 4u);
  EXPECT_EQ(stack.index_of(ids[5]), 5u);
  EXPECT_EQ(stack.last(tag::b), fresh);
  EXPECT_FALSE(stack.contains(ids[2]));
  // The lists of special elements keep their order: the div is still the
  // furthest block below the i.
  EXPECT_EQ(stack.first_special_below(stack.index_of(ids[3])), ids[4]);
  stack.pop();
  EXPECT_EQ(stack.current_node(), fresh);
  EXPECT_TRUE(stack.has_in_scope(tag::b));
}

TEST_F(stack_fixture, elements_removed_from_the_middle_leave_holes_that_a_push_squeezes_out) {
  auto ids = push({"html", "body"});
  std::vector<node_id> spans;
  for (int i = 0; i < 200; ++i) spans.push_back(push({i % 2 == 0 ? "span" : "div"})[0]);
  for (int i = 0; i < 150; ++i) stack.remove(spans[i]);
  EXPECT_EQ(stack.size(), 52u);
  EXPECT_EQ(stack.element_above(spans[150]), ids[1]);  // past the holes
  EXPECT_EQ(stack.second(), ids[1]);
  node_id p = r.element("p");
  stack.push(p);  // squeezes the holes out
  EXPECT_EQ(stack.slot_count(), 53u);
  EXPECT_EQ(stack.index_of(spans[150]), 2u);
  EXPECT_EQ(stack.index_of(p), 52u);
  EXPECT_EQ(stack.last(tag::span), spans[198]);
  EXPECT_EQ(stack.last_special(), p);
  EXPECT_EQ(stack.first_special_below(stack.index_of(spans[150])), spans[151]);
  EXPECT_TRUE(stack.has_in_scope(tag::span));
  stack.pop_until(tag::span);
  EXPECT_EQ(stack.current_node(), spans[197]);
  stack.remove(spans[197]);  // the current node: no hole is left
  EXPECT_EQ(stack.current_node(), spans[196]);
  EXPECT_EQ(stack.slot_count(), stack.size());
}

TEST_F(stack_fixture, the_pop_hook_sees_each_popped_html_element_of_its_name) {
  std::vector<node_id> seen;
  auto record = [](void* context, node_id n) {
    static_cast<std::vector<node_id>*>(context)->push_back(n);
  };
  stack.on_pop(tag::option, record, &seen);
  auto ids = push({"html", "select", "option", "option", "svg:option", "option"});
  stack.remove(ids[5]);  // removed, not popped
  stack.pop_until(tag::select);
  EXPECT_EQ(seen, (std::vector<node_id>{ids[3], ids[2]}));
  EXPECT_EQ(stack.current_node(), ids[0]);
}

}  // namespace
