// WHATWG HTML, 13.2.5.6 to 13.2.5.8 and 13.2.5.32 to 13.2.5.40: tag open,
// end tag open, tag name, the attribute states and self-closing start tag.
#include "byte_search.h"
#include "tokenizer_impl.h"

namespace html {

using namespace tokenization;

namespace {

// Bytes a tag name takes as they are: everything but the bytes the tag name
// state treats apart (white space, "/", ">", U+0000) and upper-case letters.
constexpr byte_class plain_tag_name_byte = [] {
  byte_class b;
  for (int i = 0; i != 256; ++i) b.member[i] = true;
  for (unsigned char c : {'\t', '\n', '\f', ' ', '/', '>', '\0'}) b.member[c] = false;
  for (int c = 'A'; c <= 'Z'; ++c) b.member[c] = false;
  return b;
}();

// Likewise for the attribute name state, which also stops at "=" and counts
// '"', "'" and "<" as parse errors.
constexpr byte_class plain_attribute_name_byte = [] {
  byte_class b = plain_tag_name_byte;
  for (unsigned char c : {'=', '"', '\'', '<'}) b.member[c] = false;
  return b;
}();

// And for the unquoted attribute value state.
constexpr byte_class plain_unquoted_value_byte = [] {
  byte_class b;
  for (int i = 0; i != 256; ++i) b.member[i] = true;
  for (unsigned char c : {'\t', '\n', '\f', ' ', '&', '>', '\0', '"', '\'', '<', '=', '`'})
    b.member[c] = false;
  return b;
}();

// The first byte of [first, last) not in `plain`, or last. Names are a few
// bytes long, too short for a sixteen-byte search to pay; four bytes a
// round test the end of the input once for four bytes.
template <typename Class>
[[gnu::always_inline]] inline const char* skip(const char* first, const char* last,
                                               const Class& plain) noexcept {
  while (last - first >= 4) {
    if (!plain(first[0])) return first;
    if (!plain(first[1])) return first + 1;
    if (!plain(first[2])) return first + 2;
    if (!plain(first[3])) return first + 3;
    first += 4;
  }
  while (first != last && plain(*first)) ++first;
  return first;
}

// The same for names, which are mostly lower-case letters and "-" ("div",
// "class", "aria-label", "data-view-component"): a chunk at a time finds
// the first other byte, and only that one is looked up in `plain`; a plain
// one (a digit, ":") goes on from the byte after it. The last bytes of the
// input, too few for a chunk, go four at a time.
template <typename Class>
[[gnu::always_inline]] inline const char* skip_name(const char* first, const char* last,
                                                    const Class& plain) noexcept {
  namespace scan = infra::byte_scan;
  while (last - first >= scan::chunk_size) {
    const scan::chunk bytes = scan::chunk::load(first);
    const scan::byte_mask other =
        bytes.outside_ascii_range<'a', 'z'>() & ~bytes.equal_to_any<'-'>();
    if (other == 0) {
      first += scan::chunk_size;
      continue;
    }
    first += scan::first_set(other);
    if (!plain(*first)) return first;
    ++first;
  }
  return skip(first, last, plain);
}

}  // namespace

void tokenizer::impl::run_tag_states() {
  // The cases are ordered along the usual path through a tag, and each of
  // the first ones runs straight on into the next case when that is where
  // it leads, saving a dispatch.
  while (ready_ == nullptr) {
    switch (state_) {
      case state::tag_open: {  // 13.2.5.6
        if (at_eof()) {
          parse_error(error::eof_before_tag_name);
          emit_input_chars(pos_ - 1, 1);
          emit_end_of_file();
          break;
        }
        const char c = *pos_;
        if (c == '!') {
          ++pos_;
          state_ = state::markup_declaration_open;
        } else if (c == '/') {
          ++pos_;
          state_ = state::end_tag_open;
        } else if (infra::is_ascii_alpha(c)) {
          create_tag(false);
          state_ = state::tag_name;
        } else if (c == '?') {
          parse_error(error::unexpected_question_mark_instead_of_tag_name);
          create_comment();
          state_ = state::bogus_comment;
        } else {
          parse_error(error::invalid_first_character_of_tag_name);
          emit_input_chars(pos_ - 1, 1);
          state_ = state::data;
        }
        if (ready_ != nullptr || state_ != state::tag_name) break;
        [[fallthrough]];
      }

      case state::tag_name: {  // 13.2.5.8
      tag_name:  // end tag open comes here directly
        const char* stop = skip(pos_, end_, plain_tag_name_byte);
        if (stop != pos_)
          tag_name_.append_input(tag_text_, pos_, static_cast<std::size_t>(stop - pos_));
        pos_ = stop;
        if (at_eof()) {
          parse_error(error::eof_in_tag);
          emit_end_of_file();
          break;
        }
        const char c = *pos_++;
        if (c == '>') {  // first: most tags have no attributes
          state_ = state::data;
          emit_tag();
        } else if (is_tab_lf_ff_space(c)) {
          state_ = state::before_attribute_name;
        } else if (c == '/') {
          state_ = state::self_closing_start_tag;
        } else if (c == '\0') {
          parse_error(error::unexpected_null_character, pos_ - 1);
          tag_name_.append_copy(tag_text_, replacement_character);
        } else {
          tag_name_.append_copy(tag_text_, infra::to_ascii_lower(c));
        }
        if (ready_ != nullptr || state_ != state::before_attribute_name) break;
        [[fallthrough]];
      }

      case state::before_attribute_name: {  // 13.2.5.32
      before_attribute_name:  // the states after a value come back here directly
        // Mostly a name starts straight away: its first letter is tested
        // first, which spares the white space loop.
        if (at_eof() || !infra::is_ascii_lower_alpha(*pos_))
          while (!at_eof() && is_tab_lf_ff_space(*pos_)) ++pos_;
        if (at_eof() || *pos_ == '/' || *pos_ == '>') {
          state_ = state::after_attribute_name;
        } else if (*pos_ == '=') {
          parse_error(error::unexpected_equals_sign_before_attribute_name);
          start_attribute();
          current_attribute().name.append_input(tag_text_, pos_++, 1);
          state_ = state::attribute_name;
        } else {
          start_attribute();
          state_ = state::attribute_name;
        }
        if (ready_ != nullptr || state_ != state::attribute_name) break;
        [[fallthrough]];
      }

      case state::attribute_name: {  // 13.2.5.33
        attribute_slot& attribute = current_attribute();
        const char* stop = skip_name(pos_, end_, plain_attribute_name_byte);
        if (stop != pos_)
          attribute.name.append_input(tag_text_, pos_, static_cast<std::size_t>(stop - pos_));
        pos_ = stop;
        if (at_eof()) {
          check_duplicate_attribute();
          state_ = state::after_attribute_name;
          break;
        }
        const char c = *pos_;
        // "=" first: nearly every name ends there.
        if (c == '=') {
          check_duplicate_attribute();  // a duplicate is an error at the "="
          ++pos_;
          state_ = state::before_attribute_value;
        } else if (is_tab_lf_ff_space(c) || c == '/' || c == '>') {
          check_duplicate_attribute();
          state_ = state::after_attribute_name;
        } else if (infra::is_ascii_upper_alpha(c)) {
          attribute.name.append_copy(tag_text_, infra::to_ascii_lower(c));
          ++pos_;
        } else if (c == '\0') {
          parse_error(error::unexpected_null_character);
          attribute.name.append_copy(tag_text_, replacement_character);
          ++pos_;
        } else {
          parse_error(error::unexpected_character_in_attribute_name);  // '"', "'" or "<"
          attribute.name.append_input(tag_text_, pos_++, 1);
        }
        if (ready_ != nullptr || state_ != state::before_attribute_value) break;
        [[fallthrough]];
      }

      case state::before_attribute_value:  // 13.2.5.35
        // Mostly the quote follows the "=" straight away: tested first, as
        // in the before attribute name state.
        if (at_eof() || *pos_ != '"')
          while (!at_eof() && is_tab_lf_ff_space(*pos_)) ++pos_;
        if (at_eof()) {
          state_ = state::attribute_value_unquoted;
        } else if (*pos_ == '"') {
          ++pos_;
          state_ = state::attribute_value_double_quoted;
        } else if (*pos_ == '\'') {
          ++pos_;
          state_ = state::attribute_value_single_quoted;
        } else if (*pos_ == '>') {
          parse_error(error::missing_attribute_value);
          ++pos_;
          state_ = state::data;
          emit_tag();
        } else {
          state_ = state::attribute_value_unquoted;
        }
        if (ready_ != nullptr || (state_ != state::attribute_value_double_quoted &&
                                  state_ != state::attribute_value_single_quoted))
          break;
        [[fallthrough]];

      case state::attribute_value_double_quoted:    // 13.2.5.36
      case state::attribute_value_single_quoted: {  // 13.2.5.37
        const bool double_quoted = state_ == state::attribute_value_double_quoted;
        const char* stop = double_quoted ? find_first_of_pair_or<'"', '&', '\0'>(pos_, end_)
                                         : find_first_of_pair_or<'\'', '&', '\0'>(pos_, end_);
        attribute_slot& attribute = current_attribute();
        if (stop != pos_)
          attribute.value.append_input(tag_text_, pos_, static_cast<std::size_t>(stop - pos_));
        pos_ = stop;
        if (at_eof()) {
          parse_error(error::eof_in_tag);
          emit_end_of_file();
          break;
        }
        const char c = *pos_;
        if (c == '&') {
          return_state_ = state_;
          reference_start_ = pos_++;
          state_ = state::character_reference;
          run_character_reference_states();  // straight on, as the data state does
        } else if (c == '\0') {
          parse_error(error::unexpected_null_character);
          attribute.value.append_copy(tag_text_, replacement_character);
          ++pos_;
        } else {
          ++pos_;
          state_ = state::after_attribute_value_quoted;
        }
        if (ready_ != nullptr || state_ != state::after_attribute_value_quoted) break;
        [[fallthrough]];
      }

      case state::after_attribute_value_quoted: {  // 13.2.5.39
        if (at_eof()) {
          parse_error(error::eof_in_tag);
          emit_end_of_file();
          break;
        }
        const char c = *pos_;
        if (is_tab_lf_ff_space(c)) {
          ++pos_;
          state_ = state::before_attribute_name;
          goto before_attribute_name;  // the next attribute, without a dispatch
        } else if (c == '/') {
          ++pos_;
          state_ = state::self_closing_start_tag;
        } else if (c == '>') {
          ++pos_;
          state_ = state::data;
          emit_tag();
        } else {
          parse_error(error::missing_whitespace_between_attributes);
          state_ = state::before_attribute_name;
        }
        break;
      }

      case state::end_tag_open: {  // 13.2.5.7
        if (at_eof()) {
          parse_error(error::eof_before_tag_name);
          emit_input_chars(pos_ - 2, 2);
          emit_end_of_file();
          break;
        }
        const char c = *pos_;
        if (infra::is_ascii_alpha(c)) {
          create_tag(true);
          state_ = state::tag_name;
          goto tag_name;  // the name, without a dispatch
        } else if (c == '>') {
          parse_error(error::missing_end_tag_name);
          ++pos_;
          state_ = state::data;
        } else {
          parse_error(error::invalid_first_character_of_tag_name);
          create_comment();
          state_ = state::bogus_comment;
        }
        break;
      }

      case state::after_attribute_name: {  // 13.2.5.34
        while (!at_eof() && is_tab_lf_ff_space(*pos_)) ++pos_;
        if (at_eof()) {
          parse_error(error::eof_in_tag);
          emit_end_of_file();
          break;
        }
        const char c = *pos_;
        if (c == '/') {
          ++pos_;
          state_ = state::self_closing_start_tag;
        } else if (c == '=') {
          ++pos_;
          state_ = state::before_attribute_value;
        } else if (c == '>') {
          ++pos_;
          state_ = state::data;
          emit_tag();
        } else {
          start_attribute();
          state_ = state::attribute_name;
        }
        break;
      }

      case state::attribute_value_unquoted: {  // 13.2.5.38
        attribute_slot& attribute = current_attribute();
        const char* stop = skip(pos_, end_, plain_unquoted_value_byte);
        if (stop != pos_)
          attribute.value.append_input(tag_text_, pos_, static_cast<std::size_t>(stop - pos_));
        pos_ = stop;
        if (at_eof()) {
          parse_error(error::eof_in_tag);
          emit_end_of_file();
          break;
        }
        const char c = *pos_;
        if (is_tab_lf_ff_space(c)) {
          ++pos_;
          state_ = state::before_attribute_name;
          goto before_attribute_name;  // the next attribute, without a dispatch
        } else if (c == '&') {
          return_state_ = state::attribute_value_unquoted;
          reference_start_ = pos_++;
          state_ = state::character_reference;
        } else if (c == '>') {
          ++pos_;
          state_ = state::data;
          emit_tag();
        } else if (c == '\0') {
          parse_error(error::unexpected_null_character);
          attribute.value.append_copy(tag_text_, replacement_character);
          ++pos_;
        } else {
          parse_error(error::unexpected_character_in_unquoted_attribute_value);
          attribute.value.append_input(tag_text_, pos_++, 1);
        }
        break;
      }

      case state::self_closing_start_tag: {  // 13.2.5.40
        if (at_eof()) {
          parse_error(error::eof_in_tag);
          emit_end_of_file();
          break;
        }
        if (*pos_ == '>') {
          ++pos_;
          self_closing_ = true;
          state_ = state::data;
          emit_tag();
        } else {
          parse_error(error::unexpected_solidus_in_tag);
          state_ = state::before_attribute_name;
        }
        break;
      }

      default: return;
    }
  }
}

}  // namespace html
