// The list of active formatting elements on its own: markers, the Noah's
// Ark clause (which elements count as equal, and which entries it counts),
// and the edits reconstruction and the adoption agency make.
#include <gtest/gtest.h>

#include <vector>

#include "tree_builder/active_formatting_list.h"
#include "tree_records.h"

namespace {

using html::no_node;
using html::node_id;
using html::tag;

struct list_fixture : ::testing::Test {
  tree_records::records r;
  html::active_formatting_list list{r.nodes, r.attrs};

  std::vector<node_id> entries() const {
    std::vector<node_id> out;
    for (std::size_t i = 0; i != list.size(); ++i) out.push_back(list[i]);
    return out;
  }
};

TEST_F(list_fixture, the_last_element_of_a_name_is_looked_for_after_the_last_marker_only) {
  node_id a = r.element("a");
  list.push(a);
  EXPECT_EQ(list.last_after_marker(tag::a), a);
  list.insert_marker();
  node_id b = r.element("b");
  list.push(b);
  EXPECT_EQ(list.last_after_marker(tag::a), no_node);
  EXPECT_EQ(list.last_after_marker(tag::b), b);
  list.clear_to_last_marker();
  EXPECT_EQ(entries(), (std::vector<node_id>{a}));
  EXPECT_FALSE(list.contains(b));
  EXPECT_EQ(list.last_after_marker(tag::a), a);
}

TEST_F(list_fixture, a_fourth_equal_element_removes_the_earliest_of_the_three) {
  // Equal: same name, namespace and attributes in any order.
  node_id first = r.element("b", {{"class", "x"}, {"id", "y"}});
  node_id second = r.element("b", {{"id", "y"}, {"class", "x"}});
  node_id other = r.element("b", {{"class", "z"}, {"id", "y"}});
  node_id third = r.element("b", {{"class", "x"}, {"id", "y"}});
  node_id fourth = r.element("b", {{"id", "y"}, {"class", "x"}});
  for (node_id n : {first, second, other, third}) list.push(n);
  EXPECT_EQ(list.size(), 4u);
  list.push(fourth);
  EXPECT_EQ(entries(), (std::vector<node_id>{second, other, third, fourth}));
  EXPECT_FALSE(list.contains(first));
}

TEST_F(list_fixture, elements_before_the_last_marker_do_not_count) {
  std::vector<node_id> before;
  for (int i = 0; i != 3; ++i) {
    before.push_back(r.element("i"));
    list.push(before.back());
  }
  list.insert_marker();
  node_id after = r.element("i");
  list.push(after);
  EXPECT_EQ(list.size(), 5u);
  for (node_id n : before) EXPECT_TRUE(list.contains(n));
  // Nor do elements cleared, removed or of another namespace.
  list.clear_to_last_marker();
  list.remove(before[0]);
  node_id svg_i = r.element("svg:i");
  list.push(svg_i);
  node_id third = r.element("i");
  list.push(third);
  EXPECT_EQ(entries(), (std::vector<node_id>{before[1], before[2], svg_i, third}));
}

TEST_F(list_fixture, a_replaced_entry_keeps_counting_and_an_inserted_one_counts) {
  node_id a = r.element("em"), b = r.element("em"), c = r.element("em");
  for (node_id n : {a, b, c}) list.push(n);
  node_id clone = r.element("em");  // reconstruction's fresh element for a
  list.replace(list.index_of(a), clone);
  EXPECT_FALSE(list.contains(a));
  EXPECT_TRUE(list.contains(clone));
  list.push(r.element("em"));
  EXPECT_FALSE(list.contains(clone));  // the earliest of three equal ones
  EXPECT_EQ(list.size(), 3u);

  // The adoption agency moves an element: removed, and a fresh one put at
  // its bookmark.
  node_id moved = r.element("em");
  list.remove(b);
  list.insert(0, moved);
  EXPECT_EQ(list.index_of(moved), 0u);
  EXPECT_EQ(list.index_of(b), list.size());
  list.push(r.element("em"));
  EXPECT_FALSE(list.contains(moved));
}

}  // namespace
