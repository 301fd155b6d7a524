// CSS selectors over lib/html trees: type selectors and "*", the child and
// descendant combinators, :nth-child(An+B) and :first-child (Selectors
// Level 3/4), matched right to left in no-quirks mode with no scope element.
//
// A parsed selector_list is a plain value; matching reads the document and
// the list and changes neither, so threads may match at once. Memory running
// out throws std::bad_alloc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "html/html.h"

namespace selectors {

// An+B (CSS Syntax 3, 6 The An+B microsyntax): matches the 1-based
// positions a*n + b for some integer n >= 0.
struct an_plus_b {
  std::int64_t a = 0;
  std::int64_t b = 1;
  bool matches(std::int64_t position) const;
};

// A compound selector (Selectors 4, 3.1 Structure and Terminology): a type
// selector or the universal selector "*" (5.1, 5.2), matched ASCII
// case-insensitively against HTML elements' local names, and the
// child-indexed pseudo-classes that follow it (14.3).
struct compound_selector {
  std::string type_name;  // empty for "*"
  std::vector<an_plus_b> positions;  // :nth-child / :first-child, all must hold
};

// The combinators between compound selectors (Selectors 4, 15.1 descendant
// " ", 15.2 child ">").
enum class combinator : std::uint8_t { child, descendant };

// A complex selector (Selectors 4, 3.1): compounds from left (outermost) to
// right (subject); combinators[i] joins compounds[i] and compounds[i + 1].
struct complex_selector {
  std::vector<compound_selector> compounds;
  std::vector<combinator> combinators;
};

// A selector list (Selectors 4, 3.1): "a, b" matches what either matches.
struct selector_list {
  std::vector<complex_selector> selectors;
};

// Why selector text does not parse (Selectors 4, 3.9 invalid selectors: the
// whole list is then invalid), and where.
enum class syntax_error : std::uint8_t {
  // Nothing that starts a compound selector: an empty list, a leading or
  // doubled comma or combinator, a combinator at the end.
  expected_selector,
  // Something else where a combinator, "," or the end of the text should
  // follow a complex selector.
  expected_combinator,
  unsupported_syntax,  // a selector this library does not match (class, ID, attribute, ...)
  // ":" not followed by a name.
  expected_pseudo_class_name,
  // A pseudo-class other than :nth-child() and :first-child.
  unsupported_pseudo_class,
  // ":nth-child" without its "(".
  expected_open_parenthesis,
  // The argument of :nth-child( is not followed by ")".
  expected_close_parenthesis,
  // The argument of :nth-child( is no An+B (CSS Syntax 3, 6).
  expected_an_plus_b,
  // A sign with neither digits nor "n" after it.
  expected_digits_or_n,
  // The sign of B with no digits after it ("2n+").
  expected_digits,
  // A or B past 2^31 - 1.
  number_too_large,
};
// The syntax error in words ("expected a selector").
std::string_view describe(syntax_error error);

// A syntax error and the byte of the text where it was found.
struct selector_error {
  syntax_error kind;
  std::size_t offset;  // byte offset in the selector text
};
// "at offset N: " and the syntax error's words.
std::string describe(const selector_error& error);

// Parses a selector list (Selectors 4, 18 Grammar, the subset above): white
// space around combinators and commas is ignored; anything this library does
// not match is a syntax error, never a selector silently matching nothing.
std::expected<selector_list, selector_error> parse(std::string_view text);

// Whether `element` matches any selector of the list (Selectors 4, 3.1: the
// subject compound matches it and every combinator's relation holds on the
// way out), tested right to left from the subject.
bool matches(const selector_list& list, const html::document& document, html::node_id element);

// Every element of the document that matches, in creation order. Elements
// without a parent are not candidates; a parent that is not an element
// (the document, a template's contents) ends every chain.
std::vector<html::node_id> select(const selector_list& list, const html::document& document);

}  // namespace selectors
