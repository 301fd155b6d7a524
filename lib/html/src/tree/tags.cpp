// Interning of local names: a compile-time open-addressing table from name to
// tag id, so the tree builder turns every tag name into a small integer with
// one hash and one compare.
#include <array>
#include <cstdint>
#include <string_view>

#include "html/html.h"

namespace html {
namespace {

// clang-format off
constexpr std::array<std::string_view, static_cast<std::size_t>(tag::count_)> names = {
    "",
    "a", "abbr", "acronym", "address", "applet", "area", "article", "aside", "audio", "b", "base",
    "basefont", "bdi", "bdo", "bgsound", "big", "blink", "blockquote", "body", "br", "button",
    "canvas", "caption", "center", "cite", "code", "col", "colgroup", "data", "datalist", "dd", "del",
    "details", "dfn", "dialog", "dir", "div", "dl", "dt", "em", "embed", "fieldset", "figcaption",
    "figure", "font", "footer", "form", "frame", "frameset", "h1", "h2", "h3", "h4", "h5", "h6", "head",
    "header", "hgroup", "hr", "html", "i", "iframe", "image", "img", "input", "ins", "kbd", "keygen",
    "label", "legend", "li", "link", "listing", "main", "map", "mark", "marquee", "menu", "menuitem",
    "meta", "meter", "nav", "nobr", "noembed", "noframes", "noscript", "object", "ol", "optgroup",
    "option", "output", "p", "param", "picture", "plaintext", "pre", "progress", "q", "rb", "rp", "rt",
    "rtc", "ruby", "s", "samp", "script", "search", "section", "select", "selectedcontent", "slot",
    "small", "source", "span", "strike", "strong", "style", "sub", "summary", "sup", "table", "tbody",
    "td", "template", "textarea", "tfoot", "th", "thead", "time", "title", "tr", "track", "tt", "u",
    "ul", "var", "video", "wbr", "xmp",
    "math", "mi", "mo", "mn", "ms", "mtext", "mglyph", "malignmark", "annotation-xml", "svg",
    "foreignObject", "desc",
};
// clang-format on

constexpr std::uint32_t hash_name(std::string_view s) {
  std::uint32_t h = 2166136261u;
  for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

constexpr std::size_t table_size = 512;  // a power of two, over twice the names

constexpr std::array<std::uint16_t, table_size> build_table() {
  std::array<std::uint16_t, table_size> t{};
  for (std::size_t i = 1; i < names.size(); ++i) {
    std::size_t slot = hash_name(names[i]) & (table_size - 1);
    while (t[slot] != 0) slot = (slot + 1) & (table_size - 1);
    t[slot] = static_cast<std::uint16_t>(i);
  }
  return t;
}

constexpr std::array<std::uint16_t, table_size> table = build_table();

}  // namespace

tag lookup_tag(std::string_view local_name) {
  if (local_name.empty() || local_name.size() > 15) return tag::unknown;
  std::size_t slot = hash_name(local_name) & (table_size - 1);
  while (table[slot] != 0) {
    if (names[table[slot]] == local_name) return static_cast<tag>(table[slot]);
    slot = (slot + 1) & (table_size - 1);
  }
  return tag::unknown;
}

std::string_view tag_name(tag id) { return names[static_cast<std::size_t>(id)]; }

}  // namespace html
