// Selector text to selector_list: the subset of Selectors Level 4 this
// library matches. Whatever lies outside it is an error naming the offset,
// never a silent mis-parse.
#include <limits>

#include "infra/infra.h"
#include "selectors/selectors.h"

namespace selectors {
namespace {

// CSS Syntax 4.2: ident code points. CSS white space is Infra's ASCII
// whitespace.
bool is_name_start(char c) {
  // Every byte from 0x80 up counts as a name start, so each byte of a multi-byte UTF-8 sequence
  // joins an identifier without being decoded.
  return infra::is_ascii_alpha(c) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}
bool is_name(char c) { return is_name_start(c) || infra::is_ascii_digit(c) || c == '-'; }

// A recursive-descent reader over one cursor, pos_: each method starts at pos_ and leaves it just
// past what it took, and every error records pos_ at the point of failure.
class parser {
 public:
  explicit parser(std::string_view text) : text_(text) {}

  // Empty text, or a comma with nothing after it, reaches compound_selector_ with nothing to read
  // and fails there with expected_selector: "a," fails at offset 2.
  std::expected<selector_list, selector_error> selector_list_() {
    selector_list list;
    for (;;) {
      skip_whitespace();
      auto complex = complex_selector_();
      if (!complex) return std::unexpected(complex.error());
      list.selectors.push_back(std::move(*complex));
      skip_whitespace();
      if (at_end()) return list;
      if (peek() != ',') return error(syntax_error::expected_combinator);
      ++pos_;
    }
  }

 private:
  std::expected<complex_selector, selector_error> complex_selector_() {
    complex_selector complex;
    for (;;) {
      auto compound = compound_selector_();
      if (!compound) return std::unexpected(compound.error());
      complex.compounds.push_back(std::move(*compound));

      // A combinator, or the end of this complex selector.
      const std::size_t before_space = pos_;
      skip_whitespace();
      if (at_end() || peek() == ',') {
        pos_ = before_space;
        return complex;
      }
      if (peek() == '>') {
        ++pos_;
        skip_whitespace();
        complex.combinators.push_back(combinator::child);
      } else if (pos_ != before_space) {
        complex.combinators.push_back(combinator::descendant);
      } else {
        // Neither whitespace nor '>' follows the compound: "a.b" fails at offset 1, the '.', and
        // so do "a+b" and "a~b".
        return error(syntax_error::unsupported_syntax);
      }
    }
  }

  // Reads an optional '*' or type name, then any number of pseudo-classes. Each one adds to
  // positions, so ":first-child:nth-child(2)" keeps both.
  std::expected<compound_selector, selector_error> compound_selector_() {
    compound_selector compound;
    bool has_type = false;
    if (!at_end() && peek() == '*') {
      ++pos_;
      has_type = true;
    } else if (starts_identifier()) {
      compound.type_name = identifier();
      has_type = true;
    }
    while (!at_end() && peek() == ':') {
      ++pos_;
      if (!starts_identifier()) return error(syntax_error::expected_pseudo_class_name);
      // Kept so that an unsupported pseudo-class is reported at its name's first byte: ":hover"
      // fails at offset 1.
      const std::size_t name_at = pos_;
      std::string name = identifier();
      if (infra::ascii_case_insensitive_equal(name, "first-child")) {
        // A of 0 and B of 1 match position 1 alone.
        compound.positions.push_back({0, 1});
      } else if (infra::ascii_case_insensitive_equal(name, "nth-child")) {
        // The '(' must follow the name directly; "nth-child (2)" fails here.
        if (at_end() || peek() != '(') return error(syntax_error::expected_open_parenthesis);
        ++pos_;
        auto position = an_plus_b_();
        if (!position) return std::unexpected(position.error());
        compound.positions.push_back(*position);
      } else {
        pos_ = name_at;
        return error(syntax_error::unsupported_pseudo_class);
      }
    }
    // A compound that starts with neither a type nor ':' ends up here: ".x" fails at offset 0 with
    // expected_selector.
    if (!has_type && compound.positions.empty()) return error(syntax_error::expected_selector);
    return compound;
  }

  // CSS Syntax 3, 6.2: An+B inside the parentheses of :nth-child(), up to
  // and including the closing parenthesis.
  std::expected<an_plus_b, selector_error> an_plus_b_() {
    skip_whitespace();
    an_plus_b result;
    // starts_word needs a break after the keyword, so "oddx" is not read as odd. It then falls
    // through to expected_an_plus_b.
    if (starts_word("odd")) {
      result = {2, 1};
    } else if (starts_word("even")) {
      result = {2, 0};
    } else {
      int sign = 1;
      bool had_sign = false;
      if (!at_end() && (peek() == '+' || peek() == '-')) {
        sign = peek() == '-' ? -1 : 1;
        had_sign = true;
        ++pos_;
      }
      // Defaults to 1, so a bare "n" gives A = 1 and "-n" gives A = -1.
      std::int64_t number = 1;
      const bool had_digits = !at_end() && infra::is_ascii_digit(peek());
      if (had_digits) {
        auto digits = integer();
        if (!digits) return std::unexpected(digits.error());
        number = *digits;
      }
      if (!at_end() && (peek() == 'n' || peek() == 'N')) {
        ++pos_;
        result.a = sign * number;
        result.b = 0;
        const std::size_t after_n = pos_;
        skip_whitespace();
        // Whitespace may surround the sign of B: "2n + 1" gives A = 2, B = 1.
        if (!at_end() && (peek() == '+' || peek() == '-')) {
          const int b_sign = peek() == '-' ? -1 : 1;
          ++pos_;
          skip_whitespace();
          // "2n+)" fails at the ')', the byte after the sign.
          if (at_end() || !infra::is_ascii_digit(peek()))
            return error(syntax_error::expected_digits);
          auto digits = integer();
          if (!digits) return std::unexpected(digits.error());
          result.b = b_sign * *digits;
        } else {
          pos_ = after_n;
        }
      } else if (had_digits) {
        // Digits with no n give A = 0: "-3" gives {0, -3}, which matches no 1-based position.
        result = {0, sign * number};
      } else {
        // "+)" fails with expected_digits_or_n, and ")" fails with expected_an_plus_b.
        return error(had_sign ? syntax_error::expected_digits_or_n
                              : syntax_error::expected_an_plus_b);
      }
    }
    skip_whitespace();
    if (at_end() || peek() != ')') return error(syntax_error::expected_close_parenthesis);
    ++pos_;
    return result;
  }

  // Caps the value at 2^31 - 1 and tests before each multiply, so the value never passes the cap.
  // After 214748364, the digit 7 gives 2147483647, but the digit 8 fails because (2147483647 - 8)
  // / 10 is 214748363. The error points at that digit.
  std::expected<std::int64_t, selector_error> integer() {
    std::int64_t value = 0;
    while (!at_end() && infra::is_ascii_digit(peek())) {
      if (value > (std::numeric_limits<std::int32_t>::max() - (peek() - '0')) / 10)
        return error(syntax_error::number_too_large);
      value = value * 10 + (peek() - '0');
      ++pos_;
    }
    return value;
  }

  // A '-' starts an identifier only when a name start or a second '-' follows it, so "-" and "-1"
  // do not.
  bool starts_identifier() const {
    if (at_end()) return false;
    if (peek() == '\\') return false;  // escapes are not supported; reported by the caller
    if (is_name_start(peek())) return true;
    return peek() == '-' && pos_ + 1 < text_.size() &&
           (is_name_start(text_[pos_ + 1]) || text_[pos_ + 1] == '-');
  }

  std::string identifier() {
    const std::size_t start = pos_;
    while (!at_end() && is_name(peek())) ++pos_;
    return std::string(text_.substr(start, pos_ - start));
  }

  // A keyword in any letter case, not followed by further name characters.
  bool starts_word(std::string_view word) {
    // pos_ never passes text_.size(), so substr is valid. Near the end it yields a shorter view,
    // which compares unequal by size.
    if (!infra::ascii_case_insensitive_equal(text_.substr(pos_, word.size()), word)) return false;
    // Rejects a longer name such as "evenly".
    if (pos_ + word.size() < text_.size() && is_name(text_[pos_ + word.size()])) return false;
    pos_ += word.size();
    return true;
  }

  void skip_whitespace() {
    while (!at_end() && infra::is_ascii_whitespace(peek())) ++pos_;
  }
  bool at_end() const { return pos_ >= text_.size(); }
  // Valid only when at_end() is false; every call site tests that first.
  char peek() const { return text_[pos_]; }
  std::unexpected<selector_error> error(syntax_error kind) const {
    return std::unexpected(selector_error{kind, pos_});
  }

  // A view into the caller's text, which must outlive the parser; parse() keeps both within one
  // call.
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

// Uses a fresh parser for each call, so no state carries between parses.
std::expected<selector_list, selector_error> parse(std::string_view text) {
  return parser(text).selector_list_();
}

// Matches when position - b is a non-negative multiple of a. For -n+3, position 2 gives offset -1
// and n = 1, so it matches; position 4 gives offset 1 and n = -1, so it does not. A = 0 is handled
// first, which avoids a division by zero.
bool an_plus_b::matches(std::int64_t position) const {
  // position = a*n + b for some n >= 0
  const std::int64_t offset = position - b;
  if (a == 0) return offset == 0;
  if (offset % a != 0) return false;
  return offset / a >= 0;
}

std::string_view describe(syntax_error error) {
  switch (error) {
    case syntax_error::expected_selector: return "expected a selector";
    case syntax_error::expected_combinator: return "expected a combinator, ',' or the end";
    case syntax_error::unsupported_syntax: return "unsupported selector syntax";
    case syntax_error::expected_pseudo_class_name: return "expected a pseudo-class name after ':'";
    case syntax_error::unsupported_pseudo_class: return "unsupported pseudo-class";
    case syntax_error::expected_open_parenthesis: return "expected '(' after :nth-child";
    case syntax_error::expected_close_parenthesis: return "expected ')' to close :nth-child(";
    case syntax_error::expected_an_plus_b: return "expected An+B";
    case syntax_error::expected_digits_or_n: return "expected digits or 'n' after the sign";
    case syntax_error::expected_digits: return "expected digits after the sign of B";
    case syntax_error::number_too_large: return "number too large";
  }
  // Reached only by a value that names no enumerator, such as one cast from an integer.
  return "selector syntax error";
}

// Gives, for example, "at offset 1: unsupported pseudo-class".
std::string describe(const selector_error& error) {
  return "at offset " + std::to_string(error.offset) + ": " + std::string(describe(error.kind));
}

}  // namespace selectors
