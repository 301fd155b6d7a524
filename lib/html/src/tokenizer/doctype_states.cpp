// WHATWG HTML, 13.2.5.53 to 13.2.5.68: the DOCTYPE states.
#include "tokenizer_impl.h"

namespace html {

using namespace tokenization;

// Runs the DOCTYPE states until a token is ready or another state is set. create_doctype starts
// the token, and the name, identifiers, presence flags and force_quirks_ are filled in as bytes
// are read. Identifiers are copied byte by byte into strings rather than kept as views of the
// input.
void tokenizer::impl::run_doctype_states() {
  // Shared endings: at EOF the DOCTYPE goes out with force-quirks on and the
  // end-of-file token follows (from the data state, on the next call).
  auto eof_in_doctype = [this] {
    parse_error(error::eof_in_doctype);
    force_quirks_ = true;
    emit_doctype();
    state_ = state::data;
  };
  auto close_doctype = [this] {
    ++pos_;
    state_ = state::data;
    emit_doctype();
  };
  // Used where the rest of the DOCTYPE cannot be parsed. It sets force-quirks and leaves the
  // current byte for the bogus DOCTYPE state, which skips up to ">".
  auto to_bogus = [this](parse_error_code code) {
    parse_error(code);
    force_quirks_ = true;
    state_ = state::bogus_doctype;
  };

  while (ready_ == nullptr) {
    switch (state_) {
      case state::doctype:  // 13.2.5.53
        if (at_eof()) {
          // EOF right after "<!DOCTYPE" still needs a token, so one is created before it goes out
          // with force-quirks.
          create_doctype();
          eof_in_doctype();
        } else if (is_tab_lf_ff_space(*pos_)) {
          ++pos_;
          state_ = state::before_doctype_name;
        } else {
          // A ">" is not reported here; it is reconsumed and reported as missing-doctype-name by
          // the next state. Other bytes, as in "<!DOCTYPEhtml", get this error and are reconsumed
          // as the first byte of the name.
          if (*pos_ != '>') parse_error(error::missing_whitespace_before_doctype_name);
          state_ = state::before_doctype_name;
        }
        break;

      case state::before_doctype_name: {  // 13.2.5.54
        while (!at_eof() && is_tab_lf_ff_space(*pos_)) ++pos_;
        // The token is created after whitespace and before the EOF check, so every exit from this
        // state has a DOCTYPE to emit.
        create_doctype();
        if (at_eof()) {
          eof_in_doctype();
          break;
        }
        const char c = *pos_;
        if (c == '>') {
          parse_error(error::missing_doctype_name);
          force_quirks_ = true;
          close_doctype();
          break;
        }
        // The name exists from its first byte on. "<!DOCTYPE >" reaches close_doctype above
        // without setting this flag.
        doctype_has_name_ = true;
        if (c == '\0') {
          parse_error(error::unexpected_null_character);
          doctype_name_.append(replacement_character);
        } else {
          // ASCII letters are lowercased as they are stored, so "HTML" becomes "html"; other bytes
          // go in unchanged.
          doctype_name_.push_back(infra::to_ascii_lower(c));
        }
        ++pos_;
        state_ = state::doctype_name;
        break;
      }

      case state::doctype_name: {  // 13.2.5.55
        if (at_eof()) {
          eof_in_doctype();
          break;
        }
        const char c = *pos_;
        if (is_tab_lf_ff_space(c)) {
          ++pos_;
          state_ = state::after_doctype_name;
        } else if (c == '>') {
          close_doctype();
        } else if (c == '\0') {
          parse_error(error::unexpected_null_character);
          doctype_name_.append(replacement_character);
          ++pos_;
        } else {
          doctype_name_.push_back(infra::to_ascii_lower(c));
          ++pos_;
        }
        break;
      }

      case state::after_doctype_name:  // 13.2.5.56
        while (!at_eof() && is_tab_lf_ff_space(*pos_)) ++pos_;
        if (at_eof()) {
          eof_in_doctype();
        } else if (*pos_ == '>') {
          close_doctype();
        } else if (infra::starts_with_ascii_case_insensitive(rest(), "PUBLIC")) {
          // The keywords match in any ASCII case, so "public" works too. The six bytes are
          // consumed, and the keyword state judges the next byte.
          pos_ += 6;
          state_ = state::after_doctype_public_keyword;
        } else if (infra::starts_with_ascii_case_insensitive(rest(), "SYSTEM")) {
          pos_ += 6;
          state_ = state::after_doctype_system_keyword;
        } else {
          // For "<!DOCTYPE html foo>" the "f" is reconsumed in the bogus state, which skips to
          // ">".
          to_bogus(error::invalid_character_sequence_after_doctype_name);
        }
        break;

      case state::after_doctype_public_keyword:     // 13.2.5.57
      case state::after_doctype_system_keyword: {   // 13.2.5.63
        // PUBLIC and SYSTEM share one case; is_public picks the error codes, the presence flag and
        // the quoted state.
        const bool is_public = state_ == state::after_doctype_public_keyword;
        if (at_eof()) {
          eof_in_doctype();
          break;
        }
        const char c = *pos_;
        if (is_tab_lf_ff_space(c)) {
          ++pos_;
          state_ = is_public ? state::before_doctype_public_identifier
                             : state::before_doctype_system_identifier;
        } else if (c == '"' || c == '\'') {
          // A quote directly after the keyword, as in PUBLIC"x", is accepted with a parse error.
          // The identifier is marked present and read in the quoted state.
          parse_error(is_public ? error::missing_whitespace_after_doctype_public_keyword
                                : error::missing_whitespace_after_doctype_system_keyword);
          ++pos_;
          if (is_public) {
            doctype_has_public_id_ = true;
            state_ = c == '"' ? state::doctype_public_identifier_double_quoted
                              : state::doctype_public_identifier_single_quoted;
          } else {
            doctype_has_system_id_ = true;
            state_ = c == '"' ? state::doctype_system_identifier_double_quoted
                              : state::doctype_system_identifier_single_quoted;
          }
        } else if (c == '>') {
          parse_error(is_public ? error::missing_doctype_public_identifier
                                : error::missing_doctype_system_identifier);
          force_quirks_ = true;
          close_doctype();
        } else {
          to_bogus(is_public ? error::missing_quote_before_doctype_public_identifier
                             : error::missing_quote_before_doctype_system_identifier);
        }
        break;
      }

      case state::before_doctype_public_identifier:    // 13.2.5.58
      case state::before_doctype_system_identifier: {  // 13.2.5.64
        const bool is_public = state_ == state::before_doctype_public_identifier;
        while (!at_eof() && is_tab_lf_ff_space(*pos_)) ++pos_;
        if (at_eof()) {
          eof_in_doctype();
          break;
        }
        const char c = *pos_;
        if (c == '"' || c == '\'') {
          ++pos_;
          if (is_public) {
            doctype_has_public_id_ = true;
            state_ = c == '"' ? state::doctype_public_identifier_double_quoted
                              : state::doctype_public_identifier_single_quoted;
          } else {
            doctype_has_system_id_ = true;
            state_ = c == '"' ? state::doctype_system_identifier_double_quoted
                              : state::doctype_system_identifier_single_quoted;
          }
        } else if (c == '>') {
          parse_error(is_public ? error::missing_doctype_public_identifier
                                : error::missing_doctype_system_identifier);
          force_quirks_ = true;
          close_doctype();
        } else {
          to_bogus(is_public ? error::missing_quote_before_doctype_public_identifier
                             : error::missing_quote_before_doctype_system_identifier);
        }
        break;
      }

      case state::doctype_public_identifier_double_quoted:    // 13.2.5.59
      case state::doctype_public_identifier_single_quoted:    // 13.2.5.60
      case state::doctype_system_identifier_double_quoted:    // 13.2.5.65
      case state::doctype_system_identifier_single_quoted: {  // 13.2.5.66
        const bool is_public = state_ == state::doctype_public_identifier_double_quoted ||
                               state_ == state::doctype_public_identifier_single_quoted;
        // The opening quote is recovered from the state, so only the matching quote ends the
        // identifier: "a'b" stays whole inside double quotes.
        const char quote = (state_ == state::doctype_public_identifier_double_quoted ||
                            state_ == state::doctype_system_identifier_double_quoted)
                               ? '"'
                               : '\'';
        std::string& id = is_public ? public_id_ : system_id_;
        if (at_eof()) {
          eof_in_doctype();
          break;
        }
        const char c = *pos_;
        if (c == quote) {
          ++pos_;
          state_ = is_public ? state::after_doctype_public_identifier
                             : state::after_doctype_system_identifier;
        } else if (c == '\0') {
          parse_error(error::unexpected_null_character);
          id.append(replacement_character);
          ++pos_;
        } else if (c == '>') {
          // ">" inside quotes ends the whole DOCTYPE early with force-quirks, keeping the part of
          // the identifier read so far.
          parse_error(is_public ? error::abrupt_doctype_public_identifier
                                : error::abrupt_doctype_system_identifier);
          force_quirks_ = true;
          close_doctype();
        } else {
          // Identifier bytes keep their case.
          id.push_back(c);
          ++pos_;
        }
        break;
      }

      case state::after_doctype_public_identifier:                  // 13.2.5.61
      case state::between_doctype_public_and_system_identifiers: {  // 13.2.5.62
        const bool after = state_ == state::after_doctype_public_identifier;
        if (at_eof()) {
          eof_in_doctype();
          break;
        }
        const char c = *pos_;
        if (is_tab_lf_ff_space(c)) {
          ++pos_;
          state_ = state::between_doctype_public_and_system_identifiers;
        } else if (c == '>') {
          // ">" after the public identifier emits the DOCTYPE with no system identifier and
          // without setting force-quirks.
          close_doctype();
        } else if (c == '"' || c == '\'') {
          // Coming straight from the public identifier, a quote needs whitespace before it. From
          // the between state whitespace was already seen, so there is no error.
          if (after)
            parse_error(error::missing_whitespace_between_doctype_public_and_system_identifiers);
          ++pos_;
          doctype_has_system_id_ = true;
          state_ = c == '"' ? state::doctype_system_identifier_double_quoted
                            : state::doctype_system_identifier_single_quoted;
        } else {
          to_bogus(error::missing_quote_before_doctype_system_identifier);
        }
        break;
      }

      case state::after_doctype_system_identifier:  // 13.2.5.67
        while (!at_eof() && is_tab_lf_ff_space(*pos_)) ++pos_;
        if (at_eof()) {
          eof_in_doctype();
        } else if (*pos_ == '>') {
          close_doctype();
        } else {
          // unexpected-character-after-doctype-system-identifier; this one
          // leaves the force-quirks flag alone.
          parse_error(error::unexpected_character_after_doctype_system_identifier);
          state_ = state::bogus_doctype;
        }
        break;

      case state::bogus_doctype:  // 13.2.5.68
        // Everything up to ">" is discarded and nothing is added to the token; NUL only reports an
        // error.
        while (!at_eof() && *pos_ != '>') {
          if (*pos_ == '\0') parse_error(error::unexpected_null_character);
          ++pos_;
        }
        if (at_eof()) {
          // At EOF the bogus DOCTYPE goes out without a parse error, leaving force-quirks as it
          // was. The data state then emits the end-of-file token.
          emit_doctype();
          state_ = state::data;
        } else {
          close_doctype();
        }
        break;

      default: return;
    }
  }
}

}  // namespace html
