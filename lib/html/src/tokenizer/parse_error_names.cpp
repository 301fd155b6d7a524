// The spelling of each parse error code (13.2.2), kept with the tokenizer
// that reports most of them; tree construction shares the vocabulary.
#include "html/html.h"

namespace html {

std::string_view describe(parse_error_code code) {
  // clang-format off
  switch (code) {
    case parse_error_code::abrupt_closing_of_empty_comment: return "abrupt-closing-of-empty-comment";
    case parse_error_code::abrupt_doctype_public_identifier: return "abrupt-doctype-public-identifier";
    case parse_error_code::abrupt_doctype_system_identifier: return "abrupt-doctype-system-identifier";
    case parse_error_code::absence_of_digits_in_numeric_character_reference:
      return "absence-of-digits-in-numeric-character-reference";
    case parse_error_code::cdata_in_html_content: return "cdata-in-html-content";
    case parse_error_code::character_reference_outside_unicode_range:
      return "character-reference-outside-unicode-range";
    case parse_error_code::control_character_in_input_stream: return "control-character-in-input-stream";
    case parse_error_code::control_character_reference: return "control-character-reference";
    case parse_error_code::duplicate_attribute: return "duplicate-attribute";
    case parse_error_code::end_tag_with_attributes: return "end-tag-with-attributes";
    case parse_error_code::end_tag_with_trailing_solidus: return "end-tag-with-trailing-solidus";
    case parse_error_code::eof_before_tag_name: return "eof-before-tag-name";
    case parse_error_code::eof_in_cdata: return "eof-in-cdata";
    case parse_error_code::eof_in_comment: return "eof-in-comment";
    case parse_error_code::eof_in_doctype: return "eof-in-doctype";
    case parse_error_code::eof_in_script_html_comment_like_text: return "eof-in-script-html-comment-like-text";
    case parse_error_code::eof_in_tag: return "eof-in-tag";
    case parse_error_code::incorrectly_closed_comment: return "incorrectly-closed-comment";
    case parse_error_code::incorrectly_opened_comment: return "incorrectly-opened-comment";
    case parse_error_code::invalid_character_sequence_after_doctype_name:
      return "invalid-character-sequence-after-doctype-name";
    case parse_error_code::invalid_first_character_of_tag_name: return "invalid-first-character-of-tag-name";
    case parse_error_code::missing_attribute_value: return "missing-attribute-value";
    case parse_error_code::missing_doctype_name: return "missing-doctype-name";
    case parse_error_code::missing_doctype_public_identifier: return "missing-doctype-public-identifier";
    case parse_error_code::missing_doctype_system_identifier: return "missing-doctype-system-identifier";
    case parse_error_code::missing_end_tag_name: return "missing-end-tag-name";
    case parse_error_code::missing_quote_before_doctype_public_identifier:
      return "missing-quote-before-doctype-public-identifier";
    case parse_error_code::missing_quote_before_doctype_system_identifier:
      return "missing-quote-before-doctype-system-identifier";
    case parse_error_code::missing_semicolon_after_character_reference:
      return "missing-semicolon-after-character-reference";
    case parse_error_code::missing_whitespace_after_doctype_public_keyword:
      return "missing-whitespace-after-doctype-public-keyword";
    case parse_error_code::missing_whitespace_after_doctype_system_keyword:
      return "missing-whitespace-after-doctype-system-keyword";
    case parse_error_code::missing_whitespace_before_doctype_name: return "missing-whitespace-before-doctype-name";
    case parse_error_code::missing_whitespace_between_attributes: return "missing-whitespace-between-attributes";
    case parse_error_code::missing_whitespace_between_doctype_public_and_system_identifiers:
      return "missing-whitespace-between-doctype-public-and-system-identifiers";
    case parse_error_code::nested_comment: return "nested-comment";
    case parse_error_code::noncharacter_character_reference: return "noncharacter-character-reference";
    case parse_error_code::noncharacter_in_input_stream: return "noncharacter-in-input-stream";
    case parse_error_code::non_void_html_element_start_tag_with_trailing_solidus:
      return "non-void-html-element-start-tag-with-trailing-solidus";
    case parse_error_code::null_character_reference: return "null-character-reference";
    case parse_error_code::surrogate_character_reference: return "surrogate-character-reference";
    case parse_error_code::surrogate_in_input_stream: return "surrogate-in-input-stream";
    case parse_error_code::unexpected_character_after_doctype_system_identifier:
      return "unexpected-character-after-doctype-system-identifier";
    case parse_error_code::unexpected_character_in_attribute_name: return "unexpected-character-in-attribute-name";
    case parse_error_code::unexpected_character_in_unquoted_attribute_value:
      return "unexpected-character-in-unquoted-attribute-value";
    case parse_error_code::unexpected_equals_sign_before_attribute_name:
      return "unexpected-equals-sign-before-attribute-name";
    case parse_error_code::unexpected_null_character: return "unexpected-null-character";
    case parse_error_code::unexpected_question_mark_instead_of_tag_name:
      return "unexpected-question-mark-instead-of-tag-name";
    case parse_error_code::unexpected_solidus_in_tag: return "unexpected-solidus-in-tag";
    case parse_error_code::unknown_named_character_reference: return "unknown-named-character-reference";
    case parse_error_code::missing_doctype: return "missing-doctype";
    case parse_error_code::non_conforming_doctype: return "non-conforming-doctype";
    case parse_error_code::unexpected_doctype: return "unexpected-doctype";
    case parse_error_code::unexpected_start_tag: return "unexpected-start-tag";
    case parse_error_code::unexpected_end_tag: return "unexpected-end-tag";
    case parse_error_code::misnested_tag: return "misnested-tag";
    case parse_error_code::unclosed_element: return "unclosed-element";
    case parse_error_code::unexpected_character: return "unexpected-character";
    case parse_error_code::unexpected_character_in_table: return "unexpected-character-in-table";
  }
  // clang-format on
  return "unknown-parse-error";
}

}  // namespace html
