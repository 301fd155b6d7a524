// The tokenizer's private state, shared by the files that implement each
// family of states (WHATWG HTML, 13.2.5). Each family's run_* function
// loops over its own states and returns when a token is ready or the state
// leaves the family.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "error_reporting.h"
#include "infra/infra.h"
#include "memory/block_memory.h"
#include "text_run.h"
#include "tokenizer.h"

namespace html {

// The tokenizer's own vocabulary, kept apart from the rest of the library.
namespace tokenization {

using error = parse_error_code;

// 13.2.5.1 to 13.2.5.80, listed by family. Which run_* function owns a
// state is family_of() below, not the order of this list.
enum class state : std::uint8_t {
  // data_states.cpp
  data,
  rcdata,
  rawtext,
  script_data,
  plaintext,
  rcdata_less_than_sign,
  rcdata_end_tag_open,
  rcdata_end_tag_name,
  rawtext_less_than_sign,
  rawtext_end_tag_open,
  rawtext_end_tag_name,
  script_data_less_than_sign,
  script_data_end_tag_open,
  script_data_end_tag_name,
  script_data_escape_start,
  script_data_escape_start_dash,
  script_data_escaped,
  script_data_escaped_dash,
  script_data_escaped_dash_dash,
  script_data_escaped_less_than_sign,
  script_data_escaped_end_tag_open,
  script_data_escaped_end_tag_name,
  script_data_double_escape_start,
  script_data_double_escaped,
  script_data_double_escaped_dash,
  script_data_double_escaped_dash_dash,
  script_data_double_escaped_less_than_sign,
  script_data_double_escape_end,
  // tag_states.cpp
  tag_open,
  end_tag_open,
  tag_name,
  before_attribute_name,
  attribute_name,
  after_attribute_name,
  before_attribute_value,
  attribute_value_double_quoted,
  attribute_value_single_quoted,
  attribute_value_unquoted,
  after_attribute_value_quoted,
  self_closing_start_tag,
  // comment_states.cpp
  markup_declaration_open,
  bogus_comment,
  comment_start,
  comment_start_dash,
  comment,
  comment_less_than_sign,
  comment_less_than_sign_bang,
  comment_less_than_sign_bang_dash,
  comment_less_than_sign_bang_dash_dash,
  comment_end_dash,
  comment_end,
  comment_end_bang,
  // doctype_states.cpp
  doctype,
  before_doctype_name,
  doctype_name,
  after_doctype_name,
  after_doctype_public_keyword,
  before_doctype_public_identifier,
  doctype_public_identifier_double_quoted,
  doctype_public_identifier_single_quoted,
  after_doctype_public_identifier,
  between_doctype_public_and_system_identifiers,
  after_doctype_system_keyword,
  before_doctype_system_identifier,
  doctype_system_identifier_double_quoted,
  doctype_system_identifier_single_quoted,
  after_doctype_system_identifier,
  bogus_doctype,
  // cdata_states.cpp
  cdata_section,
  cdata_section_bracket,
  cdata_section_end,
  // character_reference_states.cpp
  character_reference,
  named_character_reference,
  ambiguous_ampersand,
  numeric_character_reference,
  hexadecimal_character_reference_start,
  decimal_character_reference_start,
  hexadecimal_character_reference,
  decimal_character_reference,
  numeric_character_reference_end,
  count_,  // not a state: the number of states
};

// The families of states, one file and one run_* function each.
enum class state_family : std::uint8_t {
  data,                 // data_states.cpp
  tag,                  // tag_states.cpp
  comment,              // comment_states.cpp
  doctype,              // doctype_states.cpp
  cdata,                // cdata_states.cpp
  character_reference,  // character_reference_states.cpp
  none_,                // not a family: a state nobody owns (a fault, see below)
};

constexpr state_family family_of(state s) noexcept {
  switch (s) {
    case state::data:
    case state::rcdata:
    case state::rawtext:
    case state::script_data:
    case state::plaintext:
    case state::rcdata_less_than_sign:
    case state::rcdata_end_tag_open:
    case state::rcdata_end_tag_name:
    case state::rawtext_less_than_sign:
    case state::rawtext_end_tag_open:
    case state::rawtext_end_tag_name:
    case state::script_data_less_than_sign:
    case state::script_data_end_tag_open:
    case state::script_data_end_tag_name:
    case state::script_data_escape_start:
    case state::script_data_escape_start_dash:
    case state::script_data_escaped:
    case state::script_data_escaped_dash:
    case state::script_data_escaped_dash_dash:
    case state::script_data_escaped_less_than_sign:
    case state::script_data_escaped_end_tag_open:
    case state::script_data_escaped_end_tag_name:
    case state::script_data_double_escape_start:
    case state::script_data_double_escaped:
    case state::script_data_double_escaped_dash:
    case state::script_data_double_escaped_dash_dash:
    case state::script_data_double_escaped_less_than_sign:
    case state::script_data_double_escape_end: return state_family::data;
    case state::tag_open:
    case state::end_tag_open:
    case state::tag_name:
    case state::before_attribute_name:
    case state::attribute_name:
    case state::after_attribute_name:
    case state::before_attribute_value:
    case state::attribute_value_double_quoted:
    case state::attribute_value_single_quoted:
    case state::attribute_value_unquoted:
    case state::after_attribute_value_quoted:
    case state::self_closing_start_tag: return state_family::tag;
    case state::markup_declaration_open:
    case state::bogus_comment:
    case state::comment_start:
    case state::comment_start_dash:
    case state::comment:
    case state::comment_less_than_sign:
    case state::comment_less_than_sign_bang:
    case state::comment_less_than_sign_bang_dash:
    case state::comment_less_than_sign_bang_dash_dash:
    case state::comment_end_dash:
    case state::comment_end:
    case state::comment_end_bang: return state_family::comment;
    case state::doctype:
    case state::before_doctype_name:
    case state::doctype_name:
    case state::after_doctype_name:
    case state::after_doctype_public_keyword:
    case state::before_doctype_public_identifier:
    case state::doctype_public_identifier_double_quoted:
    case state::doctype_public_identifier_single_quoted:
    case state::after_doctype_public_identifier:
    case state::between_doctype_public_and_system_identifiers:
    case state::after_doctype_system_keyword:
    case state::before_doctype_system_identifier:
    case state::doctype_system_identifier_double_quoted:
    case state::doctype_system_identifier_single_quoted:
    case state::after_doctype_system_identifier:
    case state::bogus_doctype: return state_family::doctype;
    case state::cdata_section:
    case state::cdata_section_bracket:
    case state::cdata_section_end: return state_family::cdata;
    case state::character_reference:
    case state::named_character_reference:
    case state::ambiguous_ampersand:
    case state::numeric_character_reference:
    case state::hexadecimal_character_reference_start:
    case state::decimal_character_reference_start:
    case state::hexadecimal_character_reference:
    case state::decimal_character_reference:
    case state::numeric_character_reference_end: return state_family::character_reference;
    case state::count_: break;
  }
  return state_family::none_;
}

// The dispatch in tokenizer::impl::next() runs on every change of family, so
// it tests ranges of the enum, which takes a compare or two where a lookup
// takes a load and a jump. This is that test; the static_assert below holds
// it to family_of() for every state, so reordering or adding states cannot
// send one to the wrong family without failing to compile (and a state
// added without a family fails too).
constexpr state_family family_by_range(state s) noexcept {
  if (s <= state::script_data_double_escape_end) return state_family::data;
  if (s <= state::self_closing_start_tag) return state_family::tag;
  if (s <= state::comment_end_bang) return state_family::comment;
  if (s <= state::bogus_doctype) return state_family::doctype;
  if (s <= state::cdata_section_end) return state_family::cdata;
  if (s <= state::numeric_character_reference_end) return state_family::character_reference;
  return state_family::none_;
}

constexpr bool family_ranges_hold() noexcept {
  for (int i = 0; i != static_cast<int>(state::count_); ++i) {
    const auto s = static_cast<state>(i);
    if (family_of(s) == state_family::none_ || family_by_range(s) != family_of(s)) return false;
  }
  return true;
}
static_assert(family_ranges_hold(),
              "the states of a family must be contiguous in enum state, in family order");

inline constexpr std::string_view replacement_character = infra::replacement_character_utf8;

// "U+0009 TAB, U+000A LF, U+000C FF, U+0020 SPACE": U+000D never reaches
// the state machine, newline normalisation has removed it.
constexpr bool is_tab_lf_ff_space(char c) noexcept {
  return c == '\t' || c == '\n' || c == '\f' || c == ' ';
}

// Whether two attribute names are the same: most that differ already do in
// their length or first byte, which spares the call to memcmp.
inline bool same_name(std::string_view a, std::string_view b) noexcept {
  return a.size() == b.size() &&
         (a.empty() || (a[0] == b[0] && std::memcmp(a.data(), b.data(), a.size()) == 0));
}

// Its runs' copies are in the tag's buffer: a slot is six words, and the
// slots move as one block when there are more than ever before.
struct attribute_slot {
  text_run name;
  text_run value;
};
static_assert(std::is_trivially_copyable_v<attribute_slot>);

}  // namespace tokenization

struct tokenizer::impl {
  using state = tokenization::state;

  explicit impl(std::string_view input);

  const token& next();

  // One function per family of states (one file each).
  void run_data_states();
  void run_tag_states();
  void run_comment_states();
  void run_doctype_states();
  void run_cdata_states();
  void run_character_reference_states();

  bool end_tag_name_step();
  bool temporary_buffer_is_script() const;

  bool at_eof() const noexcept { return pos_ == end_; }
  std::string_view rest() const noexcept {
    return {pos_, static_cast<std::size_t>(end_ - pos_)};
  }  // from pos_ on

  // A parse error at the current input character, or at `at`: counted, and
  // reported when there is a sink. Errors at the end of the input are at
  // end_. Out of line and cold: error paths are rare, and keeping them out
  // of the states' code keeps the hot loops small.
  void parse_error(parse_error_code code) { parse_error(code, pos_); }
  [[gnu::cold, gnu::noinline]] void parse_error(parse_error_code code, const char* at);

  // Character tokens go into one pending run, flushed as a single
  // characters token ahead of the next other token.
  void emit_input_chars(const char* first, std::size_t n) {
    chars_run_.append_input(chars_text_, first, n);
  }
  // Only the data state and CDATA sections hand U+0000 on as itself; they
  // say so here, for the characters token's may_hold_null.
  void note_null_in_chars() { chars_hold_null_ = true; }
  void emit_copied_chars(std::string_view s) { chars_run_.append_copy(chars_text_, s); }

  // Tags.
  void create_tag(bool end_tag) {
    end_tag_ = end_tag;
    self_closing_ = false;
    tag_name_.clear();
    tag_text_.clear();
    attribute_count_ = 0;
    attribute_dropped_ = false;
    if (names_seen_count_ != 0) [[unlikely]]
      clear_name_table();
  }
  // Empties name_table_: after a tag with many attributes, and as it grows.
  [[gnu::noinline]] void clear_name_table();
  void start_attribute() {
    if (attribute_dropped_) [[unlikely]] {
      // A dropped duplicate's slot is taken over by the next attribute.
      attribute_dropped_ = false;
    } else {
      if (attribute_count_ == slots_.size()) [[unlikely]]
        add_slot();
      attribute_ = slots_.data() + attribute_count_++;
    }
    attribute_->name.clear();
    attribute_->value.clear();
  }
  // Slots are kept across tags: only a tag with more attributes than any
  // before it adds one.
  [[gnu::noinline]] void add_slot();
  // On leaving the attribute name state; a tag's first attribute has none
  // before it to repeat.
  void check_duplicate_attribute() {
    // 13.2.5.33: on leaving the attribute name state, an attribute whose
    // name is already on the token is a parse error and is removed from it.
    if (attribute_count_ <= 1) return;  // the first has none before it to repeat
    const std::size_t previous = attribute_count_ - 1;
    constexpr std::size_t linear_limit = 16;
    if (previous > linear_limit) [[unlikely]] {
      check_duplicate_in_table();
      return;
    }
    const std::string_view name = attribute_->name.view(tag_text_);
    for (std::size_t i = 0; i != previous; ++i) {
      if (tokenization::same_name(slots_[i].name.view(tag_text_), name)) {
        attribute_dropped_ = true;
        parse_error(tokenization::error::duplicate_attribute);
        return;
      }
    }
  }
  // The same for tags with many attributes: keeps the checks linear overall.
  [[gnu::noinline]] void check_duplicate_in_table();
  void emit_tag();
  bool is_appropriate_end_tag() const noexcept {
    return tag_name_.view(tag_text_) == last_start_tag_;
  }
  tokenization::attribute_slot& current_attribute() const noexcept { return *attribute_; }

  // Comments and DOCTYPEs.
  void create_comment() {
    comment_.clear();
    comment_text_.clear();
  }
  void emit_comment();
  void create_doctype();
  void emit_doctype();

  void emit_end_of_file();
  // Makes `out_` the token to hand out, behind any pending characters.
  void emit_out();
  // Hands out the pending characters alone, now.
  void flush_pending_chars();

  // Character references.
  bool return_state_is_attribute() const noexcept {
    return return_state_ == state::attribute_value_double_quoted ||
           return_state_ == state::attribute_value_single_quoted ||
           return_state_ == state::attribute_value_unquoted;
  }
  void flush_consumed_as_reference_input();  // the temporary buffer is [reference_start_, pos_)
  void flush_consumed_as_reference_copy(std::string_view text);

  // The input, normalised (CR LF and CR to LF) into `normalised_` when it
  // held any CR, otherwise the caller's text itself.
  std::string normalised_;
  const char* begin_ = nullptr;
  const char* pos_ = nullptr;
  const char* end_ = nullptr;

  state state_ = state::data;
  state return_state_ = state::data;
  bool cdata_allowed_ = false;
  bool eof_emitted_ = false;
  std::size_t errors_ = 0;
  // Only with an error sink.
  std::unique_ptr<tokenization::error_reporter> reporter_;

  // Where tokens start, for the errors tree construction reports: the "<"
  // of the tag, comment or DOCTYPE in `out_` (the end of the input for the
  // end-of-file token), and where the pending characters started. Kept to
  // a store or two per token; which of them the token handed out last
  // started at is worked out only for an error.
  const char* token_start_ = nullptr;
  const char* chars_start_ = nullptr;
  const char* handed_token_start() const noexcept {
    return ready_ == &chars_ ? chars_start_ : token_start_;
  }
  // The last start tag's name: a view into the input where its name is one,
  // else into `last_start_tag_copy_`.
  std::string_view last_start_tag_;
  std::string last_start_tag_copy_;

  // Hand-out: `ready_` points at the token next() returns; `queued_` says
  // `out_` follows the characters token on the next call.
  const token* ready_ = nullptr;
  bool queued_ = false;
  token out_;
  token chars_;
  tokenization::text_run chars_run_;
  std::string chars_text_;  // chars_run_'s copy
  bool chars_hold_null_ = false;

  // The tag being built.
  bool end_tag_ = false;
  bool self_closing_ = false;
  tokenization::text_run tag_name_;
  // The copies of the tag's name and of its attributes' names and values.
  std::string tag_text_;
  // Reused across tags. Slots move when it grows, so a reference to one
  // (current_attribute()) is only held while no attribute is started.
  block_array<tokenization::attribute_slot> slots_;
  std::size_t attribute_count_ = 0;
  // The attribute being built, slots_[attribute_count_ - 1]; dropped when
  // its name repeats an earlier one's, and then parsed and left off the
  // token. Only the last can be: the next attribute takes its slot over.
  tokenization::attribute_slot* attribute_ = nullptr;
  bool attribute_dropped_ = false;
  // The start tag's attributes as handed out: its first entries, as many
  // as the tag keeps (the array only grows).
  block_array<attribute_token> attributes_out_;
  // Tags with many attributes check duplicates through an open-addressing
  // table holding the first `names_seen_count_` slots; its size is a power
  // of two. An entry is a slot number + 1 (0: free) in its low bits and the
  // high bits of its name's hash in the rest, so that a probe reads a slot's
  // name, far away in memory once there are many, only when those agree;
  // four bytes an entry keep the table in the caches for longer.
  block_array<std::uint32_t> name_table_;
  std::size_t names_seen_count_ = 0;
  // Adds slot `index` to the table; false when its name is there already.
  bool insert_name(std::size_t index);

  // The temporary buffer of the end tag name and double-escape states, as
  // the position of the "<" that began it (the buffer is the input from
  // there, less the "<" or "</").
  const char* less_than_ = nullptr;
  const char* temporary_start_ = nullptr;

  tokenization::text_run comment_;
  std::string comment_text_;  // comment_'s copy

  std::string doctype_name_;
  std::string public_id_;
  std::string system_id_;
  bool doctype_has_name_ = false;
  bool doctype_has_public_id_ = false;
  bool doctype_has_system_id_ = false;
  bool force_quirks_ = false;

  // Character references: the "&" that began it, and the code being read.
  const char* reference_start_ = nullptr;
  std::uint32_t character_reference_code_ = 0;
};

}  // namespace html
