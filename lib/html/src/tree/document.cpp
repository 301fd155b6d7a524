// Read access to the node tree.
#include "tree/node_store.h"

namespace html {

document::document() : s_(std::make_unique<storage>()) {}
document::~document() = default;
document::document(document&&) noexcept = default;
document& document::operator=(document&&) noexcept = default;

std::size_t document::size() const { return s_->nodes.size(); }
node_kind document::kind(node_id n) const { return s_->nodes[n].kind; }
node_id document::parent(node_id n) const { return s_->nodes[n].parent; }
node_id document::first_child(node_id n) const { return s_->nodes[n].first_child; }
node_id document::last_child(node_id n) const { return s_->nodes[n].last_child; }
node_id document::next_sibling(node_id n) const { return s_->nodes[n].next_sibling; }
node_id document::previous_sibling(node_id n) const { return s_->nodes[n].previous_sibling; }

element_namespace document::element_ns(node_id n) const { return s_->nodes[n].ns; }

std::string_view document::local_name(node_id n) const {
  const node_record& r = s_->nodes[n];
  return r.kind == node_kind::element ? r.str : std::string_view{};
}

tag document::tag_id(node_id n) const {
  const node_record& r = s_->nodes[n];
  return r.kind == node_kind::element ? r.name_tag : tag::unknown;
}

bool document::is(node_id n, tag t, element_namespace ns) const {
  const node_record& r = s_->nodes[n];
  return r.kind == node_kind::element && r.name_tag == t && r.ns == ns;
}

std::span<const attribute> document::attributes(node_id n) const {
  const node_record& r = s_->nodes[n];
  if (r.kind != node_kind::element || r.attributes.count == 0) return {};
  return {s_->attrs.data() + r.attributes.begin, r.attributes.count};
}

const std::string_view* document::attribute_value(node_id n, std::string_view name) const {
  for (const attribute& a : attributes(n)) {
    if (a.ns == attribute_namespace::none && a.name == name) return &a.value;
  }
  return nullptr;
}

node_id document::template_contents(node_id n) const {
  const node_record& r = s_->nodes[n];
  if (r.kind != node_kind::element || r.name_tag != tag::template_ ||
      r.ns != element_namespace::html) {
    return no_node;
  }
  return r.first_child;
}

std::string_view document::data(node_id n) const {
  const node_record& r = s_->nodes[n];
  return r.kind == node_kind::text || r.kind == node_kind::comment ? r.str : std::string_view{};
}

std::string_view document::doctype_name(node_id n) const {
  const node_record& r = s_->nodes[n];
  return r.kind == node_kind::doctype ? r.str : std::string_view{};
}

std::string_view document::public_id(node_id n) const {
  const node_record& r = s_->nodes[n];
  return r.kind == node_kind::doctype ? doctype_public_id(r) : std::string_view{};
}

std::string_view document::system_id(node_id n) const {
  const node_record& r = s_->nodes[n];
  return r.kind == node_kind::doctype ? doctype_system_id(r) : std::string_view{};
}

quirks_mode document::mode() const { return s_->mode; }
bool document::scripting() const { return s_->scripting; }
std::size_t document::parse_error_count() const { return s_->errors; }
node_id document::fragment_root() const { return s_->fragment_root; }

std::string_view attribute::prefix() const {
  switch (ns) {
    case attribute_namespace::none: return {};
    case attribute_namespace::xlink: return "xlink";
    case attribute_namespace::xml: return "xml";
    case attribute_namespace::xmlns: return name == "xmlns" ? std::string_view{} : "xmlns";
  }
  return {};
}

std::string_view describe(parse_error error) {
  switch (error) {
    case parse_error::input_too_large:
      return "the text is 4 GiB (2^32 bytes) or longer, more than the parser accepts";
    case parse_error::out_of_memory: return "out of memory";
  }
  return "parse error";
}

}  // namespace html
