// Element categories of WHATWG HTML 13.2.4.2 and 13.2.4.3 as bits per
// interned HTML local name, so "is special" and scope tests are one load.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

#include "html/html.h"

namespace html::tag_sets {

enum : std::uint8_t {
  special = 1,            // 13.2.4.2 the special category (HTML namespace part)
  scope_boundary = 2,     // "has an element in scope" boundaries (HTML namespace part)
  implied_end = 4,        // generate implied end tags
  implied_end_thorough = 8,  // generate all implied end tags thoroughly
  formatting = 16,        // the formatting category
  table_scope_boundary = 32,
  passed_by_list_items = 64,  // special elements the "li", "dd" and "dt" start tags look past
};

constexpr std::array<std::uint8_t, static_cast<std::size_t>(tag::count_)> build() {
  std::array<std::uint8_t, static_cast<std::size_t>(tag::count_)> f{};
  auto set = [&f](std::initializer_list<tag> tags, std::uint8_t bit) {
    for (tag t : tags) f[static_cast<std::size_t>(t)] |= bit;
  };
  // clang-format off
  set({tag::address, tag::applet, tag::area, tag::article, tag::aside, tag::base, tag::basefont,
       tag::bgsound, tag::blockquote, tag::body, tag::br, tag::button, tag::caption, tag::center,
       tag::col, tag::colgroup, tag::dd, tag::details, tag::dir, tag::div, tag::dl, tag::dt,
       tag::embed, tag::fieldset, tag::figcaption, tag::figure, tag::footer, tag::form, tag::frame,
       tag::frameset, tag::h1, tag::h2, tag::h3, tag::h4, tag::h5, tag::h6, tag::head, tag::header,
       tag::hgroup, tag::hr, tag::html, tag::iframe, tag::img, tag::input, tag::keygen, tag::li,
       tag::link, tag::listing, tag::main, tag::marquee, tag::menu, tag::meta, tag::nav,
       tag::noembed, tag::noframes, tag::noscript, tag::object, tag::ol, tag::p, tag::param,
       tag::plaintext, tag::pre, tag::script, tag::search, tag::section, tag::source,
       tag::style, tag::summary, tag::table, tag::tbody, tag::td, tag::template_, tag::textarea,
       tag::tfoot, tag::th, tag::thead, tag::title, tag::tr, tag::track, tag::ul, tag::wbr,
       tag::xmp},
      special);
  set({tag::applet, tag::caption, tag::html, tag::table, tag::td, tag::th, tag::marquee,
       tag::object, tag::template_},
      scope_boundary);
  set({tag::html, tag::table, tag::template_}, table_scope_boundary);
  set({tag::address, tag::div, tag::p}, passed_by_list_items);
  set({tag::dd, tag::dt, tag::li, tag::optgroup, tag::option, tag::p, tag::rb, tag::rp, tag::rt,
       tag::rtc},
      implied_end | implied_end_thorough);
  set({tag::caption, tag::colgroup, tag::tbody, tag::td, tag::tfoot, tag::th, tag::thead, tag::tr},
      implied_end_thorough);
  set({tag::a, tag::b, tag::big, tag::code, tag::em, tag::font, tag::i, tag::nobr, tag::s,
       tag::small, tag::strike, tag::strong, tag::tt, tag::u},
      formatting);
  // clang-format on
  return f;
}

inline constexpr auto flags = build();

constexpr bool has(tag t, std::uint8_t bit) { return flags[static_cast<std::size_t>(t)] & bit; }

// 13.2.4.2: whether an element of this namespace and local name is in the
// special category.
constexpr bool is_special(element_namespace ns, tag t) {
  switch (ns) {
    case element_namespace::html: return has(t, special);
    case element_namespace::mathml:
      return t == tag::mi || t == tag::mo || t == tag::mn || t == tag::ms || t == tag::mtext ||
             t == tag::annotation_xml;
    case element_namespace::svg:
      return t == tag::foreign_object || t == tag::desc || t == tag::title;
  }
  return false;
}

// 13.2.6: a MathML text integration point.
constexpr bool is_mathml_text_integration_point(element_namespace ns, tag t) {
  return ns == element_namespace::mathml &&
         (t == tag::mi || t == tag::mo || t == tag::mn || t == tag::ms || t == tag::mtext);
}

constexpr bool is_heading(tag t) {
  return t == tag::h1 || t == tag::h2 || t == tag::h3 || t == tag::h4 || t == tag::h5 ||
         t == tag::h6;
}

}  // namespace html::tag_sets
