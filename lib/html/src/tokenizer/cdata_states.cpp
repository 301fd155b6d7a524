// WHATWG HTML, 13.2.5.69 to 13.2.5.71: the CDATA section states, reached
// only in foreign content.
#include "byte_search.h"
#include "tokenizer_impl.h"

namespace html {

using namespace tokenization;

void tokenizer::impl::run_cdata_states() {
  while (ready_ == nullptr) {
    switch (state_) {
      case state::cdata_section: {  // 13.2.5.69
        // U+0000 goes out as itself here; tree construction's foreign
        // content rules deal with it.
        const char* stop = find_first_of<']'>(pos_, end_);
        if (stop != pos_) {
          note_null_in_chars();  // unsearched: it may
          emit_input_chars(pos_, static_cast<std::size_t>(stop - pos_));
        }
        pos_ = stop;
        if (at_eof()) {
          parse_error(error::eof_in_cdata);
          emit_end_of_file();
          break;
        }
        ++pos_;
        state_ = state::cdata_section_bracket;
        break;
      }

      case state::cdata_section_bracket:  // 13.2.5.70
        if (!at_eof() && *pos_ == ']') {
          ++pos_;
          state_ = state::cdata_section_end;
        } else {
          emit_input_chars(pos_ - 1, 1);
          state_ = state::cdata_section;
        }
        break;

      case state::cdata_section_end:  // 13.2.5.71
        // Entered with "]]" just consumed, and each further "]" keeps that so.
        if (!at_eof() && *pos_ == ']') {
          emit_input_chars(pos_ - 2, 1);
          ++pos_;
        } else if (!at_eof() && *pos_ == '>') {
          ++pos_;
          state_ = state::data;
        } else {
          emit_input_chars(pos_ - 2, 2);
          state_ = state::cdata_section;
        }
        break;

      default: return;
    }
  }
}

}  // namespace html
