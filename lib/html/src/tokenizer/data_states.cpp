// WHATWG HTML, 13.2.5.1 to 13.2.5.5 and 13.2.5.9 to 13.2.5.31: the data,
// RCDATA, RAWTEXT, script data and PLAINTEXT states with their less-than
// sign, end tag and (double) escape states.
#include "byte_search.h"
#include "tokenizer_impl.h"

namespace html {

using namespace tokenization;

// The shared shape of the RCDATA, RAWTEXT, script data and script data
// escaped end tag name states (13.2.5.11, .14, .17, .25). Returns false for
// "anything else", where the caller emits "</" and the temporary buffer and
// reconsumes in the text state it belongs to.
bool tokenizer::impl::end_tag_name_step() {
  // Callers check for EOF first. Whitespace, "/" and ">" succeed only when is_appropriate_end_tag
  // accepts the name read so far; otherwise they return false without consuming the byte.
  const char c = *pos_;
  if (is_tab_lf_ff_space(c)) {
    if (!is_appropriate_end_tag()) return false;
    ++pos_;
    state_ = state::before_attribute_name;
    return true;
  }
  if (c == '/') {
    if (!is_appropriate_end_tag()) return false;
    ++pos_;
    state_ = state::self_closing_start_tag;
    return true;
  }
  if (c == '>') {
    if (!is_appropriate_end_tag()) return false;
    ++pos_;
    state_ = state::data;
    emit_tag();
    return true;
  }
  if (infra::is_ascii_upper_alpha(c)) {
    // Letters are lowercased into tag_name_. An upper-case letter needs a copy because the lowered
    // byte is not in the input, while a lower-case one can stay a view of it. The input itself
    // keeps the letters as written, which is what the callers emit as text on failure.
    tag_name_.append_copy(tag_text_, infra::to_ascii_lower(c));
    ++pos_;
    return true;
  }
  if (infra::is_ascii_lower_alpha(c)) {
    tag_name_.append_input(tag_text_, pos_, 1);
    ++pos_;
    return true;
  }
  // Digits and other bytes end the attempt. pos_ stays on that byte, so the text state reconsumes
  // it.
  return false;
}

// The temporary buffer of the double escape states compared with "script".
bool tokenizer::impl::temporary_buffer_is_script() const {
  // The buffer is the input from temporary_start_ to pos_, letters as written, so the comparison
  // ignores case: "SCRIPT" and "Script" both match.
  return infra::ascii_case_insensitive_equal(
      std::string_view(temporary_start_, pos_ - temporary_start_), "script");
}

// Runs the text states until a token is ready or the state leaves them. Text normally goes out as
// views of the input through emit_input_chars; emit_copied_chars is used only for U+FFFD.
// less_than_ holds the "<" of a possible end tag, so it can be emitted from the input if no tag
// follows.
void tokenizer::impl::run_data_states() {
  while (ready_ == nullptr) {
    switch (state_) {
      case state::data: {  // 13.2.5.1
        const char* stop = find_first_of<'<', '&', '\0'>(pos_, end_);
        // Plain text goes out as one run per search rather than one byte at a time.
        if (stop != pos_) emit_input_chars(pos_, static_cast<std::size_t>(stop - pos_));
        pos_ = stop;
        if (at_eof()) {
          // EOF in any of the text states emits the end-of-file token. The comment and DOCTYPE
          // states rely on this when they return to data at EOF.
          emit_end_of_file();
          break;
        }
        const char c = *pos_;
        // "<" and "&" go straight on into the tag and character reference
        // states, rather than back through next()'s dispatch: those return
        // once a token is ready or their family is left, and this loop
        // then ends or hands the state on in turn.
        if (c == '&') {
          return_state_ = state::data;
          // reference_start_ keeps the "&" so the reference states know where the reference began,
          // and return_state_ tells them to come back here.
          reference_start_ = pos_++;
          state_ = state::character_reference;
          run_character_reference_states();
        } else if (c == '<') {
          // token_start_ marks the "<" where a tag token would begin.
          token_start_ = pos_++;
          state_ = state::tag_open;
          run_tag_states();
        } else {
          // U+0000 goes out as itself; tree construction deals with it.
          parse_error(error::unexpected_null_character);
          note_null_in_chars();
          emit_input_chars(pos_++, 1);
        }
        break;
      }

      case state::rcdata: {  // 13.2.5.2
        const char* stop = find_first_of<'<', '&', '\0'>(pos_, end_);
        if (stop != pos_) emit_input_chars(pos_, static_cast<std::size_t>(stop - pos_));
        pos_ = stop;
        if (at_eof()) {
          emit_end_of_file();
          break;
        }
        const char c = *pos_;
        if (c == '&') {
          return_state_ = state::rcdata;
          // Only RCDATA has references among the other text states; RAWTEXT, script data and
          // PLAINTEXT pass "&" through as text.
          reference_start_ = pos_++;
          state_ = state::character_reference;
        } else if (c == '<') {
          // less_than_ remembers the "<" so it can be emitted from the input later if no
          // appropriate end tag follows.
          less_than_ = pos_++;
          state_ = state::rcdata_less_than_sign;
        } else {
          parse_error(error::unexpected_null_character);
          // Unlike the data state, RCDATA, RAWTEXT, script data and PLAINTEXT replace NUL with
          // U+FFFD themselves.
          emit_copied_chars(replacement_character);
          ++pos_;
        }
        break;
      }

      case state::rawtext:          // 13.2.5.3
      case state::script_data: {    // 13.2.5.4
        const char* stop = find_first_of<'<', '\0'>(pos_, end_);
        if (stop != pos_) emit_input_chars(pos_, static_cast<std::size_t>(stop - pos_));
        pos_ = stop;
        if (at_eof()) {
          emit_end_of_file();
          break;
        }
        if (*pos_ == '<') {
          less_than_ = pos_++;
          // One case serves both states; the current state picks which less-than-sign state
          // follows.
          state_ = state_ == state::rawtext ? state::rawtext_less_than_sign
                                            : state::script_data_less_than_sign;
        } else {
          parse_error(error::unexpected_null_character);
          emit_copied_chars(replacement_character);
          ++pos_;
        }
        break;
      }

      case state::plaintext: {  // 13.2.5.5
        // PLAINTEXT never leaves this state here. Only NUL interrupts the run, and EOF ends it.
        const char* stop = find_first_of<'\0'>(pos_, end_);
        if (stop != pos_) emit_input_chars(pos_, static_cast<std::size_t>(stop - pos_));
        pos_ = stop;
        if (at_eof()) {
          emit_end_of_file();
          break;
        }
        parse_error(error::unexpected_null_character);
        emit_copied_chars(replacement_character);
        ++pos_;
        break;
      }

      case state::rcdata_less_than_sign:   // 13.2.5.9
      case state::rawtext_less_than_sign:  // 13.2.5.12
        if (!at_eof() && *pos_ == '/') {
          ++pos_;
          state_ = state_ == state::rcdata_less_than_sign ? state::rcdata_end_tag_open
                                                          : state::rawtext_end_tag_open;
        } else {
          // For "a<b" in RCDATA the "<" goes out by itself, and "b" is reconsumed in rcdata.
          emit_input_chars(less_than_, 1);
          state_ = state_ == state::rcdata_less_than_sign ? state::rcdata : state::rawtext;
        }
        break;

      case state::rcdata_end_tag_open:            // 13.2.5.10
      case state::rawtext_end_tag_open:           // 13.2.5.13
      case state::script_data_end_tag_open:       // 13.2.5.16
      case state::script_data_escaped_end_tag_open: {  // 13.2.5.24
        const state s = state_;
        if (!at_eof() && infra::is_ascii_alpha(*pos_)) {
          // A tag token is started now, but token_start_ moves back to the "<" so the token covers
          // "</". If the name does not end as an appropriate end tag, "</" and the name go out as
          // text from less_than_ instead.
          create_tag(true);
          token_start_ = less_than_;
          state_ = s == state::rcdata_end_tag_open        ? state::rcdata_end_tag_name
                   : s == state::rawtext_end_tag_open     ? state::rawtext_end_tag_name
                   : s == state::script_data_end_tag_open ? state::script_data_end_tag_name
                                                          : state::script_data_escaped_end_tag_name;
        } else {
          // "</" followed by a non-letter, as in "</ ", goes out as two bytes from less_than_. The
          // next byte is reconsumed in the matching text state.
          emit_input_chars(less_than_, 2);
          state_ = s == state::rcdata_end_tag_open        ? state::rcdata
                   : s == state::rawtext_end_tag_open     ? state::rawtext
                   : s == state::script_data_end_tag_open ? state::script_data
                                                          : state::script_data_escaped;
        }
        break;
      }

      case state::rcdata_end_tag_name:        // 13.2.5.11
      case state::rawtext_end_tag_name:       // 13.2.5.14
      case state::script_data_end_tag_name:   // 13.2.5.17
      case state::script_data_escaped_end_tag_name: {  // 13.2.5.25
        const state s = state_;
        // end_tag_name_step moves pos_ past each letter, so pos_ - less_than_ counts "</" plus the
        // name. For "</tit" followed by "x", 5 bytes go out and "x" is reconsumed.
        if (!at_eof() && end_tag_name_step()) break;
        // Anything else: "</" and the temporary buffer go out as text.
        emit_input_chars(less_than_, static_cast<std::size_t>(pos_ - less_than_));
        state_ = s == state::rcdata_end_tag_name        ? state::rcdata
                 : s == state::rawtext_end_tag_name     ? state::rawtext
                 : s == state::script_data_end_tag_name ? state::script_data
                                                        : state::script_data_escaped;
        break;
      }

      case state::script_data_less_than_sign:  // 13.2.5.15
        if (!at_eof() && *pos_ == '/') {
          ++pos_;
          state_ = state::script_data_end_tag_open;
        } else if (!at_eof() && *pos_ == '!') {
          ++pos_;
          // "<!" goes out at once as text; the escape-start states then look for "--" after it.
          emit_input_chars(less_than_, 2);
          state_ = state::script_data_escape_start;
        } else {
          emit_input_chars(less_than_, 1);
          state_ = state::script_data;
        }
        break;

      case state::script_data_escape_start:       // 13.2.5.18
      case state::script_data_escape_start_dash:  // 13.2.5.19
        if (!at_eof() && *pos_ == '-') {
          // Each dash is emitted as soon as it is seen. Two dashes, as in "<!--", enter the
          // escaped states; any other byte returns to script data and is reconsumed there.
          emit_input_chars(pos_++, 1);
          state_ = state_ == state::script_data_escape_start ? state::script_data_escape_start_dash
                                                             : state::script_data_escaped_dash_dash;
        } else {
          state_ = state::script_data;
        }
        break;

      case state::script_data_escaped: {  // 13.2.5.20
        // Escaped script data is emitted as text just like script data, stopping only at "-", "<"
        // and NUL.
        const char* stop = find_first_of<'-', '<', '\0'>(pos_, end_);
        if (stop != pos_) emit_input_chars(pos_, static_cast<std::size_t>(stop - pos_));
        pos_ = stop;
        if (at_eof()) {
          parse_error(error::eof_in_script_html_comment_like_text);
          emit_end_of_file();
          break;
        }
        const char c = *pos_;
        if (c == '-') {
          emit_input_chars(pos_++, 1);
          state_ = state::script_data_escaped_dash;
        } else if (c == '<') {
          less_than_ = pos_++;
          state_ = state::script_data_escaped_less_than_sign;
        } else {
          parse_error(error::unexpected_null_character);
          emit_copied_chars(replacement_character);
          ++pos_;
        }
        break;
      }

      case state::script_data_escaped_dash:         // 13.2.5.21
      case state::script_data_escaped_dash_dash: {  // 13.2.5.22
        if (at_eof()) {
          parse_error(error::eof_in_script_html_comment_like_text);
          emit_end_of_file();
          break;
        }
        const char c = *pos_;
        if (c == '-') {
          emit_input_chars(pos_++, 1);
          state_ = state::script_data_escaped_dash_dash;
        } else if (c == '<') {
          less_than_ = pos_++;
          state_ = state::script_data_escaped_less_than_sign;
        } else if (c == '>' && state_ == state::script_data_escaped_dash_dash) {
          emit_input_chars(pos_++, 1);
          state_ = state::script_data;
        } else if (c == '\0') {
          parse_error(error::unexpected_null_character);
          emit_copied_chars(replacement_character);
          ++pos_;
          state_ = state::script_data_escaped;
        } else {
          emit_input_chars(pos_++, 1);
          state_ = state::script_data_escaped;
        }
        break;
      }

      case state::script_data_escaped_less_than_sign:  // 13.2.5.23
        if (!at_eof() && *pos_ == '/') {
          ++pos_;
          // "</" here may be the end tag that closes the script, so the name goes through the
          // shared end tag name states.
          state_ = state::script_data_escaped_end_tag_open;
        } else if (!at_eof() && infra::is_ascii_alpha(*pos_)) {
          emit_input_chars(less_than_, 1);
          // temporary_start_ marks the first letter of a possible "<script" so the name can be
          // read back from the input later. The letters themselves are emitted as text as they are
          // consumed.
          temporary_start_ = pos_;
          state_ = state::script_data_double_escape_start;
        } else {
          emit_input_chars(less_than_, 1);
          state_ = state::script_data_escaped;
        }
        break;

      case state::script_data_double_escape_start:  // 13.2.5.26
      case state::script_data_double_escape_end: {  // 13.2.5.31
        const bool starting = state_ == state::script_data_double_escape_start;
        if (at_eof()) {
          // At EOF both states fall back to the state they would reconsume in, and that state
          // reports the EOF.
          state_ = starting ? state::script_data_escaped : state::script_data_double_escaped;
          break;
        }
        const char c = *pos_;
        if (is_tab_lf_ff_space(c) || c == '/' || c == '>') {
          // The name is compared before pos_ advances, so the delimiter is not part of it.
          // "<script>" inside escaped data starts double escaping, and "</script " inside double
          // escaped data ends it; any other name keeps the current level. The delimiter is emitted
          // as text either way.
          const bool script = temporary_buffer_is_script();
          if (starting)
            state_ = script ? state::script_data_double_escaped : state::script_data_escaped;
          else
            state_ = script ? state::script_data_escaped : state::script_data_double_escaped;
          emit_input_chars(pos_++, 1);
        } else if (infra::is_ascii_alpha(c)) {
          emit_input_chars(pos_++, 1);
        } else {
          // A non-letter such as a digit ends the check without a match and is reconsumed.
          state_ = starting ? state::script_data_escaped : state::script_data_double_escaped;
        }
        break;
      }

      case state::script_data_double_escaped: {  // 13.2.5.27
        const char* stop = find_first_of<'-', '<', '\0'>(pos_, end_);
        if (stop != pos_) emit_input_chars(pos_, static_cast<std::size_t>(stop - pos_));
        pos_ = stop;
        if (at_eof()) {
          parse_error(error::eof_in_script_html_comment_like_text);
          emit_end_of_file();
          break;
        }
        const char c = *pos_;
        if (c == '-') {
          emit_input_chars(pos_++, 1);
          state_ = state::script_data_double_escaped_dash;
        } else if (c == '<') {
          // In double escaped data "<" is emitted as text at once. Only "</" followed by a name is
          // checked further, against "script".
          emit_input_chars(pos_++, 1);
          state_ = state::script_data_double_escaped_less_than_sign;
        } else {
          parse_error(error::unexpected_null_character);
          emit_copied_chars(replacement_character);
          ++pos_;
        }
        break;
      }

      case state::script_data_double_escaped_dash:         // 13.2.5.28
      case state::script_data_double_escaped_dash_dash: {  // 13.2.5.29
        if (at_eof()) {
          parse_error(error::eof_in_script_html_comment_like_text);
          emit_end_of_file();
          break;
        }
        const char c = *pos_;
        if (c == '-') {
          emit_input_chars(pos_++, 1);
          state_ = state::script_data_double_escaped_dash_dash;
        } else if (c == '<') {
          emit_input_chars(pos_++, 1);
          state_ = state::script_data_double_escaped_less_than_sign;
        } else if (c == '>' && state_ == state::script_data_double_escaped_dash_dash) {
          emit_input_chars(pos_++, 1);
          // "-->" here returns straight to script data, leaving both escaping levels.
          state_ = state::script_data;
        } else if (c == '\0') {
          parse_error(error::unexpected_null_character);
          emit_copied_chars(replacement_character);
          ++pos_;
          state_ = state::script_data_double_escaped;
        } else {
          emit_input_chars(pos_++, 1);
          state_ = state::script_data_double_escaped;
        }
        break;
      }

      case state::script_data_double_escaped_less_than_sign:  // 13.2.5.30
        if (!at_eof() && *pos_ == '/') {
          emit_input_chars(pos_++, 1);
          // The "/" is emitted too, and temporary_start_ starts after it, so only the name is
          // compared.
          temporary_start_ = pos_;
          state_ = state::script_data_double_escape_end;
        } else {
          state_ = state::script_data_double_escaped;
        }
        break;

      default: return;
    }
  }
}

}  // namespace html
