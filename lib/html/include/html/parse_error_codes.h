// The parse error codes (WHATWG HTML, 13.2.2), the one list of them: each
// line is HTML_PARSE_ERROR(member, "name"), the member of
// html::parse_error_code and its name as the HTML Standard and
// html5lib-tests spell it (the member with hyphens). html/html.h makes the
// enum of this list, and parse_error_names.cpp describe()'s names; the
// comments here are the codes' documentation. Not a header of its own:
// include it only where HTML_PARSE_ERROR is defined.
//
// The first group is the HTML Standard's own table of codes, named as it
// names them: the tokenizer's errors (13.2.5), the input stream's
// (13.2.3.5) and the one tree construction error the table lists. The
// standard gives tree construction's other errors no code; the second
// group is this library's names for them, one per kind of rule.
// clang-format off
HTML_PARSE_ERROR(abrupt_closing_of_empty_comment, "abrupt-closing-of-empty-comment")
HTML_PARSE_ERROR(abrupt_doctype_public_identifier, "abrupt-doctype-public-identifier")
HTML_PARSE_ERROR(abrupt_doctype_system_identifier, "abrupt-doctype-system-identifier")
HTML_PARSE_ERROR(absence_of_digits_in_numeric_character_reference, "absence-of-digits-in-numeric-character-reference")
HTML_PARSE_ERROR(cdata_in_html_content, "cdata-in-html-content")
HTML_PARSE_ERROR(character_reference_outside_unicode_range, "character-reference-outside-unicode-range")
HTML_PARSE_ERROR(control_character_in_input_stream, "control-character-in-input-stream")
HTML_PARSE_ERROR(control_character_reference, "control-character-reference")
HTML_PARSE_ERROR(duplicate_attribute, "duplicate-attribute")
HTML_PARSE_ERROR(end_tag_with_attributes, "end-tag-with-attributes")
HTML_PARSE_ERROR(end_tag_with_trailing_solidus, "end-tag-with-trailing-solidus")
HTML_PARSE_ERROR(eof_before_tag_name, "eof-before-tag-name")
HTML_PARSE_ERROR(eof_in_cdata, "eof-in-cdata")
HTML_PARSE_ERROR(eof_in_comment, "eof-in-comment")
HTML_PARSE_ERROR(eof_in_doctype, "eof-in-doctype")
HTML_PARSE_ERROR(eof_in_script_html_comment_like_text, "eof-in-script-html-comment-like-text")
HTML_PARSE_ERROR(eof_in_tag, "eof-in-tag")
HTML_PARSE_ERROR(incorrectly_closed_comment, "incorrectly-closed-comment")
HTML_PARSE_ERROR(incorrectly_opened_comment, "incorrectly-opened-comment")
HTML_PARSE_ERROR(invalid_character_sequence_after_doctype_name, "invalid-character-sequence-after-doctype-name")
HTML_PARSE_ERROR(invalid_first_character_of_tag_name, "invalid-first-character-of-tag-name")
HTML_PARSE_ERROR(missing_attribute_value, "missing-attribute-value")
HTML_PARSE_ERROR(missing_doctype_name, "missing-doctype-name")
HTML_PARSE_ERROR(missing_doctype_public_identifier, "missing-doctype-public-identifier")
HTML_PARSE_ERROR(missing_doctype_system_identifier, "missing-doctype-system-identifier")
HTML_PARSE_ERROR(missing_end_tag_name, "missing-end-tag-name")
HTML_PARSE_ERROR(missing_quote_before_doctype_public_identifier, "missing-quote-before-doctype-public-identifier")
HTML_PARSE_ERROR(missing_quote_before_doctype_system_identifier, "missing-quote-before-doctype-system-identifier")
HTML_PARSE_ERROR(missing_semicolon_after_character_reference, "missing-semicolon-after-character-reference")
HTML_PARSE_ERROR(missing_whitespace_after_doctype_public_keyword, "missing-whitespace-after-doctype-public-keyword")
HTML_PARSE_ERROR(missing_whitespace_after_doctype_system_keyword, "missing-whitespace-after-doctype-system-keyword")
HTML_PARSE_ERROR(missing_whitespace_before_doctype_name, "missing-whitespace-before-doctype-name")
HTML_PARSE_ERROR(missing_whitespace_between_attributes, "missing-whitespace-between-attributes")
HTML_PARSE_ERROR(missing_whitespace_between_doctype_public_and_system_identifiers, "missing-whitespace-between-doctype-public-and-system-identifiers")
HTML_PARSE_ERROR(nested_comment, "nested-comment")
HTML_PARSE_ERROR(noncharacter_character_reference, "noncharacter-character-reference")
HTML_PARSE_ERROR(noncharacter_in_input_stream, "noncharacter-in-input-stream")
// Tree construction: a start tag's self-closing flag was set on an
// element that is not void, and no rule acknowledged it.
HTML_PARSE_ERROR(non_void_html_element_start_tag_with_trailing_solidus, "non-void-html-element-start-tag-with-trailing-solidus")
HTML_PARSE_ERROR(null_character_reference, "null-character-reference")
HTML_PARSE_ERROR(surrogate_character_reference, "surrogate-character-reference")
// Reported for a lone surrogate written in UTF-8's three-byte pattern
// (bytes ED A0..BF xx), the only form one can take in UTF-8 text.
HTML_PARSE_ERROR(surrogate_in_input_stream, "surrogate-in-input-stream")
HTML_PARSE_ERROR(unexpected_character_after_doctype_system_identifier, "unexpected-character-after-doctype-system-identifier")
HTML_PARSE_ERROR(unexpected_character_in_attribute_name, "unexpected-character-in-attribute-name")
HTML_PARSE_ERROR(unexpected_character_in_unquoted_attribute_value, "unexpected-character-in-unquoted-attribute-value")
HTML_PARSE_ERROR(unexpected_equals_sign_before_attribute_name, "unexpected-equals-sign-before-attribute-name")
// Also reported by tree construction where a rule drops or replaces a
// U+0000 that the tokenizer handed on (in body, in table text, in foreign
// content), so one U+0000 in text can be two errors, as the standard has
// it.
HTML_PARSE_ERROR(unexpected_null_character, "unexpected-null-character")
HTML_PARSE_ERROR(unexpected_question_mark_instead_of_tag_name, "unexpected-question-mark-instead-of-tag-name")
HTML_PARSE_ERROR(unexpected_solidus_in_tag, "unexpected-solidus-in-tag")
HTML_PARSE_ERROR(unknown_named_character_reference, "unknown-named-character-reference")

// Tree construction (13.2.6), named by this library:
// "initial": the document does not start with a DOCTYPE (only comments
// and white space may come before one).
HTML_PARSE_ERROR(missing_doctype, "missing-doctype")
// "initial": a DOCTYPE other than <!DOCTYPE html>, or its legacy form with
// the system identifier "about:legacy-compat".
HTML_PARSE_ERROR(non_conforming_doctype, "non-conforming-doctype")
// A DOCTYPE after the start of the document; it is ignored.
HTML_PARSE_ERROR(unexpected_doctype, "unexpected-doctype")
// A start tag where its element may not go: ignored (a second <body>, a
// <form> in a form, a table part outside a table), merged into an open
// element (<html>, <body>), or placed elsewhere (foster parented out of a
// table, moved into <head>, breaking out of SVG or MathML), or renamed
// (<image>).
HTML_PARSE_ERROR(unexpected_start_tag, "unexpected-start-tag")
// An end tag with no element of its name open where it could close one:
// ignored, or acted on as another tag (</br> as <br>, </p> as <p></p>).
HTML_PARSE_ERROR(unexpected_end_tag, "unexpected-end-tag")
// A tag that closes elements it does not name: an end tag whose element is
// not the current node once implied end tags are generated, misnested
// formatting elements (the adoption agency algorithm), or a start tag
// that implies an end tag (<h2> in <h1>, <a> in <a>, <button> in <button>).
HTML_PARSE_ERROR(misnested_tag, "misnested-tag")
// Elements still open where they should have been closed: at the end of
// the input, or at </body>, </html>, </template>, or the end of a
// frameset, a script or other raw text element.
HTML_PARSE_ERROR(unclosed_element, "unclosed-element")
// Characters other than white space where only white space may go (after
// </body>, in a frameset, in <head><noscript>, in a column group); they
// are dropped or moved into the body.
HTML_PARSE_ERROR(unexpected_character, "unexpected-character")
// Characters other than white space directly in a table, row or table
// section: they are foster parented out of the table.
HTML_PARSE_ERROR(unexpected_character_in_table, "unexpected-character-in-table")
// clang-format on
