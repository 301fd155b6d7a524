// WHATWG HTML, 13.2.5.72 to 13.2.5.80: the character reference states.
// The temporary buffer is always the input from the "&" (reference_start_)
// to the current position, until a reference resolves to its characters.
#include <array>

#include "named_references.h"
#include "tokenizer_impl.h"

namespace html {

using namespace tokenization;

namespace {

// 13.2.5.80: the code points 0x80 to 0x9F that numeric references map to
// what windows-1252 puts there; 0 where the number stays as it is.
constexpr std::array<std::uint16_t, 32> c1_replacements = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88-8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98-9F
};

constexpr std::uint32_t code_point_limit = 0x10FFFF;

// Infra's ASCII whitespace, of a code point rather than a byte.
constexpr bool is_ascii_whitespace(std::uint32_t cp) noexcept {
  // The range check comes before the narrowing: without it a code point such as 0x120 would narrow
  // to 0x20 and pass as a space.
  return cp < 0x80 && infra::is_ascii_whitespace(static_cast<char>(cp));
}

}  // namespace

// Runs the character reference states until a token is ready or the state leaves this family,
// whose states the default case hands back to the caller's dispatch; each reference ends by
// flushing the input from reference_start_ onward, either as written or as its characters, and
// returning to return_state_.
void tokenizer::impl::run_character_reference_states() {
  while (ready_ == nullptr) {
    switch (state_) {
      case state::character_reference:  // 13.2.5.72
        // An alphanumeric is not consumed, since the named state matches from pos_ itself; "#" is
        // consumed, and anything else leaves the lone "&" to go out as written.
        if (!at_eof() && infra::is_ascii_alphanumeric(*pos_)) {
          state_ = state::named_character_reference;
        } else if (!at_eof() && *pos_ == '#') {
          ++pos_;
          state_ = state::numeric_character_reference;
        } else {
          flush_consumed_as_reference_input();
          state_ = return_state_;
        }
        // Only the named state falls through; the other two outcomes break so the loop dispatches
        // them.
        if (state_ != state::named_character_reference) break;
        [[fallthrough]];  // the usual way on, without a dispatch

      case state::named_character_reference: {  // 13.2.5.73
        const named_references::entry* match = named_references::longest_prefix_match(pos_, end_);
        // No name matches, so the "&" is flushed as written and the ambiguous ampersand state
        // copies whatever alphanumerics follow.
        if (match == nullptr) {
          flush_consumed_as_reference_input();
          state_ = state::ambiguous_ampersand;
          break;
        }
        pos_ += match->name.size();
        const bool ends_in_semicolon = match->name.back() == ';';
        // For historical reasons, "&amp=" or "&notx" in an attribute value
        // stays as written.
        if (!ends_in_semicolon && return_state_is_attribute() && !at_eof() &&
            (*pos_ == '=' || infra::is_ascii_alphanumeric(*pos_))) {
          flush_consumed_as_reference_input();
          state_ = return_state_;
          break;
        }
        if (!ends_in_semicolon) parse_error(error::missing_semicolon_after_character_reference);
        flush_consumed_as_reference_copy(match->value);
        state_ = return_state_;
        return;  // the return state is in another family: no dispatch to find that out
      }

      case state::ambiguous_ampersand: {  // 13.2.5.74
        const char* first = pos_;
        while (!at_eof() && infra::is_ascii_alphanumeric(*pos_)) ++pos_;
        if (pos_ != first) {
          const auto n = static_cast<std::size_t>(pos_ - first);
          if (return_state_is_attribute())
            current_attribute().value.append_input(tag_text_, first, n);
          else
            emit_input_chars(first, n);
        }
        // The ";" is only noted here; it is left unconsumed for the return state to read.
        if (!at_eof() && *pos_ == ';') parse_error(error::unknown_named_character_reference);
        state_ = return_state_;
        break;
      }

      case state::numeric_character_reference:  // 13.2.5.75
        // Cleared so that every numeric reference accumulates from zero.
        character_reference_code_ = 0;
        if (!at_eof() && (*pos_ == 'x' || *pos_ == 'X')) {
          ++pos_;
          state_ = state::hexadecimal_character_reference_start;
        } else {
          state_ = state::decimal_character_reference_start;
        }
        break;

      case state::hexadecimal_character_reference_start:  // 13.2.5.76
      case state::decimal_character_reference_start:      // 13.2.5.77
        // The start states only check that a digit follows, without consuming it; with none, "&#"
        // or "&#x" is flushed as written.
        if (!at_eof() && (state_ == state::hexadecimal_character_reference_start
                              ? infra::is_ascii_hex_digit(*pos_)
                              : infra::is_ascii_digit(*pos_))) {
          state_ = state_ == state::hexadecimal_character_reference_start
                       ? state::hexadecimal_character_reference
                       : state::decimal_character_reference;
        } else {
          parse_error(error::absence_of_digits_in_numeric_character_reference);
          flush_consumed_as_reference_input();
          state_ = return_state_;
        }
        break;

      case state::hexadecimal_character_reference:  // 13.2.5.78
      case state::decimal_character_reference: {    // 13.2.5.79
        const bool hex = state_ == state::hexadecimal_character_reference;
        std::uint32_t code = character_reference_code_;
        // Past U+10FFFF the value only needs to stay out of range; clamping
        // keeps any number of digits from overflowing.
        if (hex) {
          while (!at_eof() && infra::is_ascii_hex_digit(*pos_)) {
            code = code * 16 + static_cast<std::uint32_t>(infra::hex_value(*pos_++));
            // The value before clamping is at most (0x10FFFF + 1) * 16 + 15, well inside 32 bits,
            // so a run of any length, such as "&#99999999999;", ends as 0x110000 and is reported
            // as out of range.
            if (code > code_point_limit) code = code_point_limit + 1;
          }
        } else {
          while (!at_eof() && infra::is_ascii_digit(*pos_)) {
            code = code * 10 + static_cast<std::uint32_t>(*pos_++ - '0');
            if (code > code_point_limit) code = code_point_limit + 1;
          }
        }
        character_reference_code_ = code;
        // A missing ";" is an error, yet the reference still resolves to its character.
        if (!at_eof() && *pos_ == ';')
          ++pos_;
        else
          parse_error(error::missing_semicolon_after_character_reference);
        state_ = state::numeric_character_reference_end;
        break;
      }

      case state::numeric_character_reference_end: {  // 13.2.5.80
        std::uint32_t code = character_reference_code_;
        // Zero, out-of-range and surrogate values become U+FFFD; a noncharacter is only reported
        // and keeps its value.
        if (code == 0) {
          parse_error(error::null_character_reference);
          code = infra::replacement_character;
        } else if (code > code_point_limit) {
          parse_error(error::character_reference_outside_unicode_range);
          code = infra::replacement_character;
        } else if (infra::is_surrogate(code)) {
          parse_error(error::surrogate_character_reference);
          code = infra::replacement_character;
        } else if (infra::is_noncharacter(code)) {
          parse_error(error::noncharacter_character_reference);
        } else if (code == 0x0D || (infra::is_control(code) && !is_ascii_whitespace(code))) {
          parse_error(error::control_character_reference);
          // A C1 control takes its table entry where there is one: 0x80 becomes 0x20AC, while
          // 0x81, whose entry is 0, stays as it is.
          if (code >= 0x80 && code <= 0x9F && c1_replacements[code - 0x80] != 0)
            code = c1_replacements[code - 0x80];
        }
        // Four bytes hold any code point up to U+10FFFF in UTF-8, and encode_utf8's return gives
        // the length actually written.
        char utf8[4];
        flush_consumed_as_reference_copy(std::string_view(utf8, infra::encode_utf8(code, utf8)));
        state_ = return_state_;
        break;
      }

      default: return;
    }
  }
}

}  // namespace html
