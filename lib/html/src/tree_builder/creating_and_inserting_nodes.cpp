// WHATWG HTML, 13.2.6.1 Creating and inserting nodes: the tree mutations
// every insertion mode shares, and the appropriate place for inserting a
// node, foster parenting included.
#include <algorithm>
#include <cstring>

#include "tree_builder/fnv1a.h"
#include "tree_builder/tree_builder.h"

namespace html {

// Ids are dense and follow creation order: the new id is the index the record takes in st_.nodes.
// Only the kind is set; the record's other fields keep their defaults.
node_id tree_builder::new_node(node_kind kind) {
  node_id id = static_cast<node_id>(st_.nodes.size());
  st_.nodes.emplace_back().kind = kind;
  return id;
}

// Builds the record only, without linking it into the tree. It also has three side effects: a
// MathML annotation-xml with an HTML encoding is recorded, an HTML template gets its contents
// fragment, and any selectedcontent sets has_selectedcontent_.
node_id tree_builder::create_element(tag id, std::string_view name, element_namespace ns,
                                     std::span<const attribute_token> attributes) {
  node_id n = new_node(node_kind::element);
  node_record& r = st_.nodes[n];
  r.ns = ns;
  r.name_tag = id;
  // Interned names point at the static name table; others get a copy.
  r.str = id != tag::unknown ? tag_name(id) : st_.strings.copy(name);
  // An element's attributes are one contiguous run in st_.attrs, given by begin and count; the run
  // starts at the array's current end.
  if (!attributes.empty()) {
    r.attributes.begin = static_cast<std::uint32_t>(st_.attrs.size());
    r.attributes.count = static_cast<std::uint32_t>(attributes.size());
    // The names and values of all the attributes in one allocation.
    std::size_t bytes = 0;
    // For class="a" id="bb" this totals 5 + 1 + 2 + 2 = 10 bytes, filled in token order.
    for (const attribute_token& a : attributes) bytes += a.name.size() + a.value.size();
    char* p = st_.strings.allocate(bytes);
    // Copies s into the block and moves p past it. An empty name or value gives an empty view that
    // points into nothing.
    auto put = [&p](std::string_view s) {
      if (s.empty()) return std::string_view{};
      copy_bytes(p, s.data(), s.size());
      const std::string_view copy(p, s.size());
      p += s.size();
      return copy;
    };
    for (const attribute_token& a : attributes) {
      // The name is put in its own statement because the order in which function arguments are
      // evaluated is unspecified. This way the name's bytes always come before the value's.
      const std::string_view attribute_name = put(a.name);
      st_.attrs.emplace_back(attribute_name, put(a.value), attribute_namespace::none);
    }
  }
  // Only an attribute named exactly "encoding" is checked, and its value is compared ASCII
  // case-insensitively. The first match records the element once and ends the scan.
  if (ns == element_namespace::mathml && id == tag::annotation_xml) {
    for (const attribute_token& a : attributes) {
      if (a.name == "encoding" &&
          (infra::ascii_case_insensitive_equal(a.value, "text/html") ||
           infra::ascii_case_insensitive_equal(a.value, "application/xhtml+xml"))) {
        html_annotation_xml_.push_back(n);
        break;
      }
    }
  }
  // The contents fragment becomes the template's first child. appropriate_place_in and the
  // adoption agency's move of children both depend on it being first.
  if (ns == element_namespace::html && id == tag::template_) {
    node_id contents = new_node(node_kind::document_fragment);
    append_child(n, contents);
  }
  // Set for a selectedcontent element of any namespace.
  if (id == tag::selectedcontent) has_selectedcontent_ = true;
  return n;
}

node_id tree_builder::create_element_for_token(const tree_token& t, element_namespace ns) {
  return create_element(t.id, t.name, ns, t.attributes);
}

// Makes a new element with the same namespace, name and attributes as the original, but no
// children. The name and the attribute views share the original's bytes. The attribute records are
// copied into a new run at the end of st_.attrs, so later changes to either element's run leave
// the other's alone.
node_id tree_builder::clone_element(node_id original) {
  node_id n = new_node(node_kind::element);
  node_record& r = st_.nodes[n];
  const node_record& o = st_.nodes[original];
  r.ns = o.ns;
  r.name_tag = o.name_tag;
  r.str = o.str;
  if (o.attributes.count != 0) {
    r.attributes.begin = static_cast<std::uint32_t>(st_.attrs.size());
    r.attributes.count = o.attributes.count;
    std::uint32_t begin = o.attributes.begin, count = o.attributes.count;
    for (std::uint32_t i = 0; i < count; ++i) st_.attrs.push_back(st_.attrs[begin + i]);
  }
  // A cloned template gets its own empty contents fragment; the original's contents are not
  // copied.
  if (r.ns == element_namespace::html && r.name_tag == tag::template_) {
    node_id contents = new_node(node_kind::document_fragment);
    append_child(n, contents);
  }
  return n;
}

namespace {
// The low 32 bits of 64-bit FNV-1a.
std::uint32_t name_hash(std::string_view s) {
  return static_cast<std::uint32_t>(fnv1a::over(fnv1a::offset_basis, s));
}
}  // namespace

// The table is open-addressed with linear probing. Each slot holds the name's hash in its high 32
// bits and its place in the run plus 1 in its low 32 bits; 0 marks an empty slot. A hash match is
// confirmed against the stored attribute's name. The probe always reaches an empty slot, because
// merge_target_add keeps the table at most half full, and the mask needs a size that is a power of
// two (16, 32 and so on).
bool tree_builder::merge_target_has(const merge_target& m, std::string_view name) const {
  if (m.names.empty()) return false;
  const std::uint32_t h = name_hash(name);
  const std::size_t mask = m.names.size() - 1;
  const node_record& r = st_.nodes[m.element];
  for (std::size_t i = h & mask;; i = (i + 1) & mask) {
    const std::uint64_t e = m.names[i];
    if (e == 0) return false;
    if (static_cast<std::uint32_t>(e >> 32) == h &&
        st_.attrs[r.attributes.begin + static_cast<std::uint32_t>(e) - 1].name == name) {
      return true;
    }
  }
}

void tree_builder::merge_target_add(merge_target& m, std::string_view name, std::uint32_t place) {
  // The table grows once it would pass half full. Examples: with 8 names in 16 slots, adding a 9th
  // gives 18 > 16, so it grows to 32; an empty table grows to 16 on its first add. The rehash
  // needs no attribute reads.
  if (2 * (std::size_t{m.count} + 1) > m.names.size()) {
    // Rehash into twice the room (from the stored hashes).
    const block_array<std::uint64_t> old = std::move(m.names);
    m.names.resize(std::max<std::size_t>(16, 2 * old.size()), 0);
    const std::size_t mask = m.names.size() - 1;
    for (std::uint64_t e : old) {
      if (e == 0) continue;
      std::size_t i = (e >> 32) & mask;
      while (m.names[i] != 0) i = (i + 1) & mask;
      m.names[i] = e;
    }
  }
  const std::uint32_t h = name_hash(name);
  const std::size_t mask = m.names.size() - 1;
  std::size_t i = h & mask;
  while (m.names[i] != 0) i = (i + 1) & mask;
  // The place is stored plus 1 so that place 0 never reads as an empty slot.
  m.names[i] = (static_cast<std::uint64_t>(h) << 32) | (place + 1);
  ++m.count;
}

// The html and body start tags add each attribute the element lacks. The
// element keeps the names it has in a table, and room to grow at the end of
// its attributes, so that each costs the same however many there are.
void tree_builder::add_missing_attributes(node_id element,
                                          std::span<const attribute_token> attributes) {
  // The merge target is found by a linear search of merge_targets_. On first use it indexes the
  // element's current attributes, and its room is just their count.
  if (attributes.empty()) return;
  auto target = std::find_if(merge_targets_.begin(), merge_targets_.end(),
                             [element](const merge_target& m) { return m.element == element; });
  if (target == merge_targets_.end()) {
    target = merge_targets_.emplace(merge_targets_.end());
    target->element = element;
    const node_record& r = st_.nodes[element];
    for (std::uint32_t i = 0; i < r.attributes.count; ++i)
      merge_target_add(*target, st_.attrs[r.attributes.begin + i].name, i);
    target->room = r.attributes.count;
  }
  for (const attribute_token& a : attributes) {
    if (merge_target_has(*target, a.name)) continue;
    node_record& r = st_.nodes[element];
    const attribute added{st_.strings.copy(a.name), st_.strings.copy(a.value),
                          attribute_namespace::none};
    // An attribute-less element starts its run at the array's end, so the next test takes the
    // in-place branch.
    if (r.attributes.count == 0) r.attributes.begin = static_cast<std::uint32_t>(st_.attrs.size());
    // The run already ends the array, so push_back extends it without moving anything.
    if (r.attributes.begin + r.attributes.count == st_.attrs.size()) {
      st_.attrs.push_back(added);  // last in the array: grows in place
      target->room = std::max(target->room, r.attributes.count + 1);
    } else if (r.attributes.count < target->room) {
      st_.attrs[r.attributes.begin + r.attributes.count] = added;
    } else {
      // An element's attributes are contiguous: move them to the end of the
      // array, with as much room again after them.
      const std::uint32_t begin = r.attributes.begin;
      // Example: count 3, room 3, run not last. The three are copied, room becomes 6, the new
      // attribute is fourth, and two empty slots pad the run to 6. The old run stays in the array,
      // unused.
      r.attributes.begin = static_cast<std::uint32_t>(st_.attrs.size());
      for (std::uint32_t i = 0; i < r.attributes.count; ++i)
        st_.attrs.push_back(st_.attrs[begin + i]);
      target->room = std::max<std::uint32_t>(4, r.attributes.count * 2);
      st_.attrs.push_back(added);
      for (std::uint32_t i = r.attributes.count + 1; i < target->room; ++i)
        st_.attrs.push_back(attribute{});
    }
    // The place is the new attribute's index within the run, which is the count before the
    // increment.
    merge_target_add(*target, added.name, r.attributes.count);
    ++r.attributes.count;
  }
}

// ----- linking

void tree_builder::append_child(node_id parent, node_id n) {
  // Expects n to be detached, since its old neighbours are not unlinked here. The adoption agency
  // calls detach before each append_child.
  node_record& c = st_.nodes[n];
  node_record& p = st_.nodes[parent];
  c.parent = parent;
  c.next_sibling = no_node;
  c.previous_sibling = p.last_child;
  if (p.last_child != no_node) {
    st_.nodes[p.last_child].next_sibling = n;
  } else {
    p.first_child = n;
  }
  p.last_child = n;
}

// before == no_node means append at the end. Otherwise n is linked just ahead of `before`, which
// must be a child of place.parent. As in append_child, n must already be detached.
void tree_builder::insert_at(insertion_place place, node_id n) {
  if (place.before == no_node) {
    append_child(place.parent, n);
    return;
  }
  node_record& c = st_.nodes[n];
  node_record& b = st_.nodes[place.before];
  c.parent = place.parent;
  c.next_sibling = place.before;
  c.previous_sibling = b.previous_sibling;
  if (b.previous_sibling != no_node) {
    st_.nodes[b.previous_sibling].next_sibling = n;
  } else {
    st_.nodes[place.parent].first_child = n;
  }
  b.previous_sibling = n;
}

void tree_builder::detach(node_id n) {
  node_record& c = st_.nodes[n];
  // A parentless node is left as it is. Otherwise the node's siblings, or the parent's first and
  // last child, are spliced around it, and its own links are cleared.
  if (c.parent == no_node) return;
  node_record& p = st_.nodes[c.parent];
  if (c.previous_sibling != no_node) {
    st_.nodes[c.previous_sibling].next_sibling = c.next_sibling;
  } else {
    p.first_child = c.next_sibling;
  }
  if (c.next_sibling != no_node) {
    st_.nodes[c.next_sibling].previous_sibling = c.previous_sibling;
  } else {
    p.last_child = c.previous_sibling;
  }
  c.parent = c.next_sibling = c.previous_sibling = no_node;
}

insertion_place tree_builder::appropriate_place_in(node_id target) const {
  insertion_place place{target, no_node};
  const node_record& tr = rec(target);
  // Foster parenting applies only when the target is an HTML table, tbody, tfoot, thead or tr.
  // There are four outcomes: the last template, when lowest_of prefers it to the last table; the
  // stack's first element, when no table is open; just before the table, when the table has a
  // parent; and otherwise the element above the table on the stack.
  if (foster_parenting_ && tr.ns == element_namespace::html &&
      (tr.name_tag == tag::table || tr.name_tag == tag::tbody || tr.name_tag == tag::tfoot ||
       tr.name_tag == tag::thead || tr.name_tag == tag::tr)) {
    const node_id last_template = open_.last(tag::template_);
    const node_id last_table = open_.last(tag::table);
    if (last_template != no_node && open_.lowest_of(last_template, last_table) == last_template) {
      place = {last_template, no_node};
    } else if (last_table == no_node) {
      place = {open_.first(), no_node};  // fragment case
    } else if (rec(last_table).parent != no_node) {
      place = {rec(last_table).parent, last_table};
    } else {
      place = {open_.element_above(last_table), no_node};
    }
  }
  // Whatever was chosen, an HTML template as parent is swapped for its contents fragment, its
  // first child.
  if (is_html(place.parent, tag::template_) && rec(place.parent).kind == node_kind::element) {
    place = {rec(place.parent).first_child, no_node};
  }
  return place;
}

node_id tree_builder::insert_foreign_element(const tree_token& t, element_namespace ns,
                                             bool only_add_to_stack) {
  // The place is worked out before the element is created. With only_add_to_stack the element goes
  // on the open stack but into no tree.
  insertion_place place = appropriate_place();
  node_id n = create_element_for_token(t, ns);
  if (!only_add_to_stack) insert_at(place, n);
  open_.push(n);
  return n;
}

void tree_builder::insert_foreign_start_tag(const tree_token& t, element_namespace ns) {
  node_id n = insert_foreign_element(t, ns);
  // Any namespace other than MathML gets the SVG attribute adjustments; foreign attribute
  // adjustment follows in both cases.
  if (ns == element_namespace::mathml) {
    adjust_mathml_attributes(n);
  } else {
    adjust_svg_attributes(n);
  }
  adjust_foreign_attributes(n);
  // A self-closing foreign element is popped at once, and the flag is acknowledged.
  if (t.self_closing) {
    open_.pop();
    acknowledge_self_closing();
  }
}

node_id tree_builder::insert_html_element(const tree_token& t) {
  return insert_foreign_element(t, element_namespace::html);
}

// Inserts an element with no attributes, built from a synthesized start tag named by id.
node_id tree_builder::insert_element_named(tag id) {
  tree_token t;
  t.kind = token_kind::start_tag;
  t.id = id;
  t.name = tag_name(id);
  return insert_html_element(t);
}

// A text node's bytes sit in the arena with text_capacity bytes reserved. Appends that fit are
// copied in place. If the buffer ends at the arena top, it is extended in place. Otherwise the
// text moves to max(2 × need, 64) bytes and the old copy is abandoned. Example: 10 bytes of
// capacity plus 5 new bytes, not at the top: a 64-byte buffer is allocated, so the next 49 bytes
// need no allocation.
void tree_builder::append_text(node_id text_node, std::string_view data) {
  node_record& r = st_.nodes[text_node];
  std::size_t len = r.str.size(), capacity = r.text_capacity;
  std::size_t need = len + data.size();
  // Writing through base is limited to the reserved capacity.
  char* base = const_cast<char*>(r.str.data());
  if (need > capacity) {
    if (st_.strings.at_top(base + capacity) && need - capacity <= st_.strings.extendable()) {
      st_.strings.allocate(need - capacity);  // grows the same bytes in place
      capacity = need;
    } else {
      // Relocate with room to spare, so that text growing between other
      // allocations (foster parenting, attributes) stays linear overall.
      std::size_t grown = std::max<std::size_t>(need * 2, 64);
      char* fresh = st_.strings.allocate(grown);
      std::memcpy(fresh, base, len);
      base = fresh;
      capacity = grown;
    }
  }
  std::memcpy(base + len, data.data(), data.size());
  r.str = {base, need};
  r.text_capacity = static_cast<std::uint32_t>(capacity);
}

void tree_builder::insert_characters(std::string_view data) {
  // Empty data adds no node.
  if (data.empty()) return;
  insertion_place place = appropriate_place();
  // A document node takes no text.
  if (rec(place.parent).kind == node_kind::document) return;
  // Text is merged into a text node just before the insertion point, whether that is the last
  // child or the sibling before `before`.
  node_id previous =
      place.before == no_node ? rec(place.parent).last_child : rec(place.before).previous_sibling;
  if (previous != no_node && rec(previous).kind == node_kind::text) {
    append_text(previous, data);
    return;
  }
  node_id n = new_node(node_kind::text);
  std::string_view copy = st_.strings.copy(data);
  st_.nodes[n].str = copy;
  // The capacity is exactly the copy's size, so the first append to this node takes one of the two
  // growth branches.
  st_.nodes[n].text_capacity = static_cast<std::uint32_t>(copy.size());
  insert_at(place, n);
}

// The caller picks the place, so comments can go where appropriate_place would not put them.
void tree_builder::insert_comment(std::string_view data, insertion_place place) {
  node_id n = new_node(node_kind::comment);
  st_.nodes[n].str = st_.strings.copy(data);
  insert_at(place, n);
}

node_id tree_builder::create_doctype(std::string_view name, std::string_view public_id,
                                     std::string_view system_id) {
  node_id n = new_node(node_kind::doctype);
  // The name, public id and system id back to back in the arena (see
  // doctype_id_lengths).
  char* bytes = st_.strings.allocate(name.size() + public_id.size() + system_id.size());
  std::size_t at = 0;
  for (std::string_view s : {name, public_id, system_id}) {
    // Empty strings are skipped, because memcpy with a null data pointer is undefined even for
    // zero bytes.
    if (!s.empty()) std::memcpy(bytes + at, s.data(), s.size());
    at += s.size();
  }
  node_record& r = st_.nodes[n];
  r.str = {bytes, name.size()};
  r.doctype_ids = {static_cast<std::uint32_t>(public_id.size()),
                   static_cast<std::uint32_t>(system_id.size())};
  return n;
}

}  // namespace html
