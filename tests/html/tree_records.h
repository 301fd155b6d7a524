// Node records made by hand, for testing the tree builder's parts without a
// parse: an element per call, named "svg:name", "math:name" or by its HTML
// local name, with attributes in the given order.
#pragma once

#include <initializer_list>
#include <string_view>
#include <utility>

#include "html/html.h"
#include "tree/node_store.h"

namespace tree_records {

struct records {
  html::block_array<html::node_record> nodes;
  html::block_array<html::attribute> attrs;

  html::node_id element(
      std::string_view qualified_name,
      std::initializer_list<std::pair<std::string_view, std::string_view>> attributes = {}) {
    html::node_record r;
    std::string_view name = qualified_name;
    if (name.starts_with("svg:")) {
      r.ns = html::element_namespace::svg;
      name.remove_prefix(4);
    } else if (name.starts_with("math:")) {
      r.ns = html::element_namespace::mathml;
      name.remove_prefix(5);
    }
    r.name_tag = html::lookup_tag(name);
    r.str = name;
    r.attributes.begin = static_cast<std::uint32_t>(attrs.size());
    r.attributes.count = static_cast<std::uint32_t>(attributes.size());
    for (const auto& [attribute_name, value] : attributes) attrs.push_back({attribute_name, value});
    const auto id = static_cast<html::node_id>(nodes.size());
    nodes.push_back(r);
    return id;
  }
};

}  // namespace tree_records
