// The tokenizer's driver: input preprocessing, the hand-out of tokens, and
// the token-building steps the states share (WHATWG HTML, 13.2.5).
#include "tokenizer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <utility>

#include "infra/byte_scan.h"
#include "tokenizer_impl.h"

namespace html {

using namespace tokenization;

namespace {

// Copies [first, last) to `out` with CR LF and lone CR as LF, and returns
// the end of what it wrote (never more than last - first bytes). Pages
// with CR LF line ends have a CR every line: this copies sixteen bytes at
// a time, stores each chunk whole and then mends the CR in it, where a
// search and an append per line cost a call or two each. Lines are longer
// than a chunk, so two chunks a round take one test for thirty-two bytes.
char* normalise_newlines(const char* first, const char* last, char* out) noexcept {
  namespace scan = infra::byte_scan;
  constexpr std::ptrdiff_t size = scan::chunk_size;
  // The chunk just stored has its first CR at `at`: that becomes LF, and
  // the copying goes on after it (and after a LF that follows it).
  auto mend_cr = [&](std::size_t at) {
    out[at] = '\n';
    out += at + 1;
    first += at + 1;
    if (first != last && *first == '\n') ++first;
  };
  // `out` never runs ahead of `first`, so a whole chunk stored at `out`
  // stays within the input's length.
  while (last - first >= 2 * size) {
    const scan::chunk low = scan::chunk::load(first);
    const scan::chunk high = scan::chunk::load(first + size);
    low.store(out);
    high.store(out + size);
    const scan::byte_mask mask = low.equal_to_any<'\r'>() | high.equal_to_any<'\r'>()
                                                                << scan::chunk_size;
    if (mask == 0) {
      first += 2 * size;
      out += 2 * size;
      continue;
    }
    mend_cr(scan::first_set(mask));
  }
  while (last - first >= size) {
    const scan::chunk chunk = scan::chunk::load(first);
    chunk.store(out);
    const scan::byte_mask mask = chunk.equal_to_any<'\r'>();
    if (mask == 0) {
      first += size;
      out += size;
      continue;
    }
    mend_cr(scan::first_set(mask));
  }
  while (first != last) {
    const char c = *first++;
    if (c == '\r') {
      *out++ = '\n';
      if (first != last && *first == '\n') ++first;
    } else {
      *out++ = c;
    }
  }
  return out;
}

}  // namespace

tokenizer::impl::impl(std::string_view input) {
  // 13.2.3.5 Preprocessing the input stream: CR LF and lone CR become LF.
  // Done once up front, so no state ever sees a CR and runs stay views into
  // one buffer; input without CR is used in place.
  const char* cr = input.empty()
                       ? nullptr
                       : static_cast<const char*>(std::memchr(input.data(), '\r', input.size()));
  if (cr != nullptr) {
    const char* first = input.data();
    const char* last = first + input.size();
    normalised_.resize_and_overwrite(input.size(), [&](char* out, std::size_t) {
      const auto before = static_cast<std::size_t>(cr - first);
      std::memcpy(out, first, before);
      return static_cast<std::size_t>(normalise_newlines(cr, last, out + before) - out);
    });
    begin_ = normalised_.data();
    end_ = begin_ + normalised_.size();
  } else {
    begin_ = input.data();
    end_ = begin_ + input.size();
  }
  pos_ = begin_;
  token_start_ = chars_start_ = begin_;
  chars_.kind = token_kind::characters;
}

const token& tokenizer::impl::next() {
  chars_run_.clear();
  chars_text_.clear();
  chars_hold_null_ = false;
  if (queued_) {
    queued_ = false;
    ready_ = &out_;  // what was handed out last, for handed_token_start()
    return out_;
  }
  if (eof_emitted_) {
    out_ = token{};
    return out_;
  }
  ready_ = nullptr;
  chars_start_ = pos_;
  while (ready_ == nullptr) {
    switch (family_by_range(state_)) {
      case state_family::data: run_data_states(); continue;
      case state_family::tag: run_tag_states(); continue;
      case state_family::comment: run_comment_states(); continue;
      case state_family::doctype: run_doctype_states(); continue;
      case state_family::cdata: run_cdata_states(); continue;
      case state_family::character_reference: run_character_reference_states(); continue;
      case state_family::none_: break;
    }
    std::unreachable();  // ruled out by the static_assert beside family_of()
  }
  return *ready_;
}

void tokenizer::impl::emit_out() {
  if (!chars_run_.empty()) {
    chars_.data = chars_run_.view(chars_text_);
    chars_.may_hold_null = chars_hold_null_;
    queued_ = true;
    ready_ = &chars_;
  } else {
    ready_ = &out_;
  }
}

void tokenizer::impl::flush_pending_chars() {
  chars_.data = chars_run_.view(chars_text_);
  chars_.may_hold_null = chars_hold_null_;
  ready_ = &chars_;
}

void tokenizer::impl::emit_end_of_file() {
  out_ = token{};
  out_.kind = token_kind::end_of_file;
  eof_emitted_ = true;
  token_start_ = end_;
  if (reporter_ != nullptr) reporter_->report_stream_errors_before(nullptr, errors_);
  emit_out();
}

void tokenizer::impl::parse_error(parse_error_code code, const char* at) {
  ++errors_;
  if (reporter_ == nullptr) return;
  reporter_->report_stream_errors_before(at, errors_);
  reporter_->report(code, at);
}

void tokenizer::impl::clear_name_table() {
  std::fill_n(name_table_.data(), name_table_.size(), 0);
  names_seen_count_ = 0;
}

void tokenizer::impl::add_slot() { slots_.emplace_back(); }

void tokenizer::impl::check_duplicate_in_table() {
  // Many attributes: keep duplicate checks linear overall.
  const std::size_t previous = attribute_count_ - 1;
  for (; names_seen_count_ < previous; ++names_seen_count_) insert_name(names_seen_count_);
  if (insert_name(previous)) {
    names_seen_count_ = attribute_count_;
  } else {
    attribute_dropped_ = true;
    parse_error(error::duplicate_attribute);
  }
}

// NOLINTNEXTLINE(misc-no-recursion): one level; the re-inserts fit the doubled table.
bool tokenizer::impl::insert_name(std::size_t index) {
  if ((names_seen_count_ + 1) * 2 > name_table_.size()) {
    // Grow and re-insert; rare, and only for tags with many attributes.
    const std::size_t seen = names_seen_count_;
    name_table_.resize_for_overwrite(std::max<std::size_t>(64, name_table_.size() * 2));
    clear_name_table();
    for (std::size_t i = 0; i != seen; ++i, ++names_seen_count_) insert_name(i);
  }
  const std::string_view name = slots_[index].name.view(tag_text_);
  const std::uint64_t hash = std::hash<std::string_view>{}(name);
  const std::size_t mask = name_table_.size() - 1;
  // The slot number + 1 takes the bits below the table's size (it is less
  // than half of it); the hash's highest bits take the rest.
  const int index_bits = std::countr_zero(name_table_.size());
  const auto tag = index_bits >= 32
                       ? std::uint32_t{0}
                       : static_cast<std::uint32_t>(hash >> (32 + index_bits)) << index_bits;
  for (std::size_t h = hash & mask;; h = (h + 1) & mask) {
    const std::uint32_t entry = name_table_[h];
    if (entry == 0) {
      name_table_[h] = tag | static_cast<std::uint32_t>(index + 1);
      return true;
    }
    if ((entry & ~static_cast<std::uint32_t>(mask)) == tag &&
        same_name(slots_[(entry & mask) - 1].name.view(tag_text_), name))
      return false;
  }
}

void tokenizer::impl::emit_tag() {
  // The fields a tag token has; the other kinds' fields are left as they
  // were (token.h: each is meaningful only for its kinds).
  out_.name = tag_name_.view(tag_text_);
  if (end_tag_) {
    // An end tag keeps neither attributes nor the self-closing flag.
    out_.kind = token_kind::end_tag;
    out_.self_closing = false;
    out_.attributes = {};
    // Errors at the ">" just consumed.
    if (attribute_count_ != 0) parse_error(error::end_tag_with_attributes, pos_ - 1);
    if (self_closing_) parse_error(error::end_tag_with_trailing_solidus, pos_ - 1);
  } else {
    out_.kind = token_kind::start_tag;
    out_.self_closing = self_closing_;
    const std::size_t kept = attribute_count_ - (attribute_dropped_ ? 1 : 0);
    if (attributes_out_.size() < kept) attributes_out_.resize_for_overwrite(kept);
    for (std::size_t i = 0; i != kept; ++i)
      attributes_out_[i] = {slots_[i].name.view(tag_text_), slots_[i].value.view(tag_text_)};
    out_.attributes = std::span<const attribute_token>(attributes_out_.data(), kept);
    if (tag_name_.is_input_view()) {
      last_start_tag_ = out_.name;
    } else {
      last_start_tag_copy_.assign(out_.name);
      last_start_tag_ = last_start_tag_copy_;
    }
  }
  emit_out();
}

void tokenizer::impl::emit_comment() {
  out_ = token{};
  out_.kind = token_kind::comment;
  out_.data = comment_.view(comment_text_);
  emit_out();
}

void tokenizer::impl::create_doctype() {
  doctype_name_.clear();
  public_id_.clear();
  system_id_.clear();
  doctype_has_name_ = false;
  doctype_has_public_id_ = false;
  doctype_has_system_id_ = false;
  force_quirks_ = false;
}

void tokenizer::impl::emit_doctype() {
  out_ = token{};
  out_.kind = token_kind::doctype;
  out_.name = doctype_name_;
  out_.has_name = doctype_has_name_;
  out_.has_public_id = doctype_has_public_id_;
  out_.has_system_id = doctype_has_system_id_;
  out_.public_id = public_id_;
  out_.system_id = system_id_;
  out_.force_quirks = force_quirks_;
  emit_out();
}

void tokenizer::impl::flush_consumed_as_reference_input() {
  const auto n = static_cast<std::size_t>(pos_ - reference_start_);
  if (return_state_is_attribute())
    current_attribute().value.append_input(tag_text_, reference_start_, n);
  else
    emit_input_chars(reference_start_, n);
}

void tokenizer::impl::flush_consumed_as_reference_copy(std::string_view text) {
  if (return_state_is_attribute())
    current_attribute().value.append_copy(tag_text_, text);
  else
    emit_copied_chars(text);
}

tokenizer::tokenizer(std::string_view input) : impl_(std::make_unique<impl>(input)) {}
tokenizer::~tokenizer() = default;

const token& tokenizer::next() { return impl_->next(); }

void tokenizer::set_state(tokenizer_state s) {
  switch (s) {
    case tokenizer_state::data: impl_->state_ = state::data; break;
    case tokenizer_state::rcdata: impl_->state_ = state::rcdata; break;
    case tokenizer_state::rawtext: impl_->state_ = state::rawtext; break;
    case tokenizer_state::script_data: impl_->state_ = state::script_data; break;
    case tokenizer_state::plaintext: impl_->state_ = state::plaintext; break;
    case tokenizer_state::cdata_section: impl_->state_ = state::cdata_section; break;
  }
}

void tokenizer::set_last_start_tag(std::string_view name) {
  impl_->last_start_tag_copy_.assign(name);
  impl_->last_start_tag_ = impl_->last_start_tag_copy_;
}

void tokenizer::set_cdata_allowed(bool allowed) { impl_->cdata_allowed_ = allowed; }

void tokenizer::set_error_sink(const std::function<void(const parse_error_info&)>* sink) {
  if (sink == nullptr || !*sink)
    impl_->reporter_.reset();
  else
    impl_->reporter_ = std::make_unique<error_reporter>(*sink, impl_->begin_, impl_->end_);
}

bool tokenizer::reports_errors() const { return impl_->reporter_ != nullptr; }

const char* tokenizer::error_position(const char* where) const {
  const error_reporter* reporter = impl_->reporter_.get();
  return reporter != nullptr && reporter->in_text(where) ? where : impl_->handed_token_start();
}

void tokenizer::report_error(parse_error_code code, const char* where) {
  error_reporter* reporter = impl_->reporter_.get();
  if (reporter == nullptr) return;
  const char* at = error_position(where);
  reporter->report_stream_errors_before(at, impl_->errors_);
  reporter->report(code, at);
}

std::size_t tokenizer::error_count() const { return impl_->errors_; }

}  // namespace html
