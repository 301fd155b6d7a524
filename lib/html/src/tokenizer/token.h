// The tokenizer's output (WHATWG HTML, 13.2.5 Tokenization) as the tree
// builder consumes it: one token at a time, pulled by the tree builder, whose
// views stay valid until the next pull.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace html {

enum class token_kind : std::uint8_t {
  doctype,
  start_tag,
  end_tag,
  comment,
  characters,  // a run of one or more character tokens, UTF-8
  end_of_file,
};

struct attribute_token {
  std::string_view name;   // lower-cased, as the tokenizer builds it
  std::string_view value;  // character references decoded
};

// Each field means something only for the kinds its comment names; for
// other kinds it may hold what an earlier token left.
struct token {
  token_kind kind = token_kind::end_of_file;

  // start_tag, end_tag: lower-cased name; attributes in source order with
  // duplicates already dropped (the first of a name wins).
  std::string_view name;
  bool self_closing = false;
  std::span<const attribute_token> attributes;

  // doctype (name is `name` above)
  bool has_name = false;
  bool has_public_id = false;
  bool has_system_id = false;
  bool force_quirks = false;
  // characters: false when `data` (below) holds no U+0000, so the tree
  // builder need not search it again for one.
  bool may_hold_null = true;
  std::string_view public_id;
  std::string_view system_id;

  // comment and characters: the data. A characters run may hold U+0000
  // where the standard emits it (the data state); the tree builder splits
  // runs where insertion modes treat white space or U+0000 apart.
  std::string_view data;
};

}  // namespace html
