// WHATWG HTML, 13.2.5.41 to 13.2.5.52: the markup declaration open state,
// the bogus comment state and the comment states.
#include "byte_search.h"
#include "tokenizer_impl.h"

namespace html {

using namespace tokenization;

// Runs the comment family of states until a token is ready or the state leaves the family, where
// the default case returns so the caller can dispatch the new state. comment_ holds the text, with
// comment_text_ as its store. append_input adds a run of input bytes, and append_copy is used only
// for U+FFFD.
void tokenizer::impl::run_comment_states() {
  // The dashes and "!" the end states hold back are the input bytes just
  // consumed, so appending them from the input keeps a comment a view into
  // it unless it holds U+0000.
  while (ready_ == nullptr) {
    switch (state_) {
      case state::markup_declaration_open:  // 13.2.5.42
        // These tests only peek at the rest of the input; a byte is consumed only when a branch
        // matches. On "--" both dashes are consumed before the comment start state sees the next
        // byte.
        if (rest().starts_with("--")) {
          pos_ += 2;
          create_comment();
          state_ = state::comment_start;
        } else if (infra::starts_with_ascii_case_insensitive(rest(), "DOCTYPE")) {
          // The keyword matches in any ASCII case, so "doctype" and "DocType" both work. Its seven
          // bytes are skipped, and the default case then hands over to the DOCTYPE states.
          pos_ += 7;
          state_ = state::doctype;
        } else if (rest().starts_with("[CDATA[")) {
          // Whether a CDATA section may open depends on tree construction's
          // adjusted current node, which must have seen the text before it.
          if (!chars_run_.empty()) {
            flush_pending_chars();
            // State and position are left as they are, so this same test runs again once the
            // pending run has gone out, this time with no pending characters.
            break;
          }
          // cdata_allowed_ is read only after the flush above, so the check runs after the
          // preceding text has been handled.
          if (cdata_allowed_) {
            pos_ += 7;
            state_ = state::cdata_section;
          } else {
            parse_error(error::cdata_in_html_content, pos_ + 6);  // at the second "["
            // The seven bytes "[CDATA[" become the first text of a bogus comment, taken from the
            // input. The bogus comment state then adds everything up to ">".
            create_comment();
            comment_.append_input(comment_text_, pos_, 7);
            pos_ += 7;
            state_ = state::bogus_comment;
          }
        } else {
          parse_error(error::incorrectly_opened_comment);
          // Any other opening, such as "<!foo>", becomes a bogus comment whose text starts at the
          // current byte. Nothing is consumed here; the bogus state reads "foo".
          create_comment();
          state_ = state::bogus_comment;
        }
        break;

      case state::bogus_comment: {  // 13.2.5.41
        // One search finds the next ">" or NUL, and the run before it goes in with a single
        // append. For "<!foo>" that run is "foo".
        const char* stop = find_first_of<'>', '\0'>(pos_, end_);
        if (stop != pos_)
          comment_.append_input(comment_text_, pos_, static_cast<std::size_t>(stop - pos_));
        pos_ = stop;
        if (at_eof()) {
          // EOF in a bogus comment emits it without a parse error, unlike the other comment states
          // below.
          emit_comment();
          state_ = state::data;  // which emits the end-of-file token next
          break;
        }
        if (*pos_ == '>') {
          ++pos_;
          state_ = state::data;
          emit_comment();
        } else {
          parse_error(error::unexpected_null_character);
          // A NUL is replaced by U+FFFD and skipped. The next pass resumes the search after it.
          comment_.append_copy(comment_text_, replacement_character);
          ++pos_;
        }
        break;
      }

      case state::comment_start:  // 13.2.5.43
        // With both dashes of "<!--" consumed, a third "-" is held back rather than appended,
        // because it may be part of "<!--->".
        if (!at_eof() && *pos_ == '-') {
          ++pos_;
          state_ = state::comment_start_dash;
        } else if (!at_eof() && *pos_ == '>') {
          // "<!-->" is an empty comment closed too early; it goes out with empty text.
          parse_error(error::abrupt_closing_of_empty_comment);
          ++pos_;
          state_ = state::data;
          emit_comment();
        } else {
          // Anything else, EOF included, is reconsumed in the comment state without advancing.
          state_ = state::comment;
        }
        break;

      case state::comment_start_dash:  // 13.2.5.44
        if (at_eof()) {
          parse_error(error::eof_in_comment);
          emit_comment();
          state_ = state::data;
        } else if (*pos_ == '-') {
          ++pos_;
          state_ = state::comment_end;
        } else if (*pos_ == '>') {
          parse_error(error::abrupt_closing_of_empty_comment);
          ++pos_;
          state_ = state::data;
          emit_comment();
        } else {
          // For "<!---x" the held "-" becomes comment text, and "x" is reconsumed in the comment
          // state.
          comment_.append_input(comment_text_, pos_ - 1, 1);  // the "-" just consumed
          state_ = state::comment;
        }
        break;

      case state::comment: {  // 13.2.5.45
        // Only "<", "-" and NUL need handling one byte at a time; everything between them is
        // appended as one run.
        const char* stop = find_first_of<'<', '-', '\0'>(pos_, end_);
        if (stop != pos_)
          comment_.append_input(comment_text_, pos_, static_cast<std::size_t>(stop - pos_));
        pos_ = stop;
        if (at_eof()) {
          parse_error(error::eof_in_comment);
          emit_comment();
          state_ = state::data;
          break;
        }
        const char c = *pos_;
        if (c == '<') {
          // The "<" is comment text at once. The following states only watch for "<!--" so they
          // can report a nested comment.
          comment_.append_input(comment_text_, pos_++, 1);
          state_ = state::comment_less_than_sign;
        } else if (c == '-') {
          ++pos_;
          // A "-" is held back, not appended, until the next byte shows whether it starts "-->".
          state_ = state::comment_end_dash;
        } else {
          parse_error(error::unexpected_null_character);
          comment_.append_copy(comment_text_, replacement_character);
          ++pos_;
        }
        break;
      }

      case state::comment_less_than_sign:  // 13.2.5.46
        if (!at_eof() && *pos_ == '!') {
          comment_.append_input(comment_text_, pos_++, 1);
          state_ = state::comment_less_than_sign_bang;
        } else if (!at_eof() && *pos_ == '<') {
          // Runs of "<" stay in this state, each one appended, so "<<!--" still reaches the
          // nested-comment check.
          comment_.append_input(comment_text_, pos_++, 1);
        } else {
          state_ = state::comment;
        }
        break;

      case state::comment_less_than_sign_bang:  // 13.2.5.47
        if (!at_eof() && *pos_ == '-') {
          // The "!" was appended above, but this "-" is held. comment_end_dash and comment_end
          // expect their pending dashes to sit just before pos_.
          ++pos_;
          state_ = state::comment_less_than_sign_bang_dash;
        } else {
          state_ = state::comment;
        }
        break;

      case state::comment_less_than_sign_bang_dash:  // 13.2.5.48
        if (!at_eof() && *pos_ == '-') {
          ++pos_;
          state_ = state::comment_less_than_sign_bang_dash_dash;
        } else {
          // Only one dash followed "<!". comment_end_dash reconsumes the current byte with that
          // dash pending.
          state_ = state::comment_end_dash;
        }
        break;

      case state::comment_less_than_sign_bang_dash_dash:  // 13.2.5.49
        // A ">" or EOF after the inner "<!--" is not an error. Anything else, as in "<!-- <!-- x",
        // reports nested-comment. Either way the byte is reconsumed in comment end.
        if (!at_eof() && *pos_ != '>') parse_error(error::nested_comment);
        state_ = state::comment_end;
        break;

      case state::comment_end_dash:  // 13.2.5.50
        if (at_eof()) {
          parse_error(error::eof_in_comment);
          emit_comment();
          state_ = state::data;
        } else if (*pos_ == '-') {
          ++pos_;
          state_ = state::comment_end;
        } else {
          // For "a-b" the "-" before "b" is appended, and "b" is reconsumed in the comment state.
          comment_.append_input(comment_text_, pos_ - 1, 1);  // the "-" that led here
          state_ = state::comment;
        }
        break;

      case state::comment_end:  // 13.2.5.51
        if (at_eof()) {
          parse_error(error::eof_in_comment);
          // At EOF the two pending dashes are dropped from the text.
          emit_comment();
          state_ = state::data;
        } else if (*pos_ == '>') {
          ++pos_;
          state_ = state::data;
          emit_comment();
        } else if (*pos_ == '!') {
          ++pos_;
          // "--!" is now held as three pending bytes. comment_end_bang decides whether they close
          // the comment.
          state_ = state::comment_end_bang;
        } else if (*pos_ == '-') {
          ++pos_;
          // The first of the three; the last two stay pending.
          comment_.append_input(comment_text_, pos_ - 3, 1);
        } else {
          // For "--x" both dashes go into the text, and "x" is reconsumed in the comment state.
          comment_.append_input(comment_text_, pos_ - 2, 2);  // the "--" that led here
          state_ = state::comment;
        }
        break;

      case state::comment_end_bang:  // 13.2.5.52
        if (at_eof()) {
          parse_error(error::eof_in_comment);
          emit_comment();
          state_ = state::data;
        } else if (*pos_ == '-') {
          ++pos_;
          comment_.append_input(comment_text_, pos_ - 4, 3);  // "--!" before this "-"
          state_ = state::comment_end_dash;
        } else if (*pos_ == '>') {
          // "--!>" still closes the comment, with a parse error. The held "--!" is dropped.
          parse_error(error::incorrectly_closed_comment);
          ++pos_;
          state_ = state::data;
          emit_comment();
        } else {
          comment_.append_input(comment_text_, pos_ - 3, 3);  // the "--!" that led here
          state_ = state::comment;
        }
        break;

      default: return;
    }
  }
}

}  // namespace html
