// One HTTP/1.1 response (RFC 9112): Beast's parser does the framing
// (chunked, Content-Length, end of connection; section 6.3); this keeps only
// what the client looks at, enforces the head limits, judges the framing
// fields as whole fields, and reads the trailer section without letting it
// decide anything.
#pragma once

#include <boost/beast/http/basic_parser.hpp>

#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace http::detail {

namespace beast = boost::beast;

inline constexpr std::size_t max_head_fields = 100;
inline constexpr std::size_t max_head_bytes = 417792;
inline constexpr std::size_t initial_read_buffer = 8192;

class response_parser final : public beast::http::basic_parser<false> {
 public:
  response_parser() {
    header_limit(static_cast<std::uint32_t>(max_head_bytes));
    // The body has no limit. Beast 1.74 compares a Content-Length against
    // a disabled limit (boost::none) as if it were exceeded, so the largest
    // value stands for none.
    body_limit(std::numeric_limits<std::uint64_t>::max());
    eager(true);
  }

  // Gives the parser the head at the front of `pending` once it is whole,
  // and erases what the parser took. Until then it takes nothing, unless the
  // bytes cannot begin a status line: then the parser sees them at once.
  void put_head(std::string& pending, beast::error_code& ec);
  // Gives the parser the body bytes at the front of `pending`, eagerly, and
  // erases what it took. A trailer section is read whole (at most
  // max_head_fields fields; the caller bounds its bytes) and dropped.
  void put_body(std::string& pending, beast::error_code& ec);

  // How many of the next bytes, at most `most`, may be read straight onto
  // the end of body() and handed over with put_in_place: what a body
  // framed by Content-Length still lacks, or `most` for a body delimited by
  // the connection's end; 0 for a chunked body, whose framing is read
  // through `pending`, and once the message is whole. Call it with
  // `pending` empty: it starts the body (and reserves it from
  // Content-Length) if no byte of it has come yet.
  std::size_t in_place_room(std::size_t most);
  // The parser takes the last `n` bytes of body(), read there in place of
  // `pending`, as the body's next bytes; `n` is at most in_place_room's.
  void put_in_place(std::size_t n, beast::error_code& ec);

  // The whole message has been read. Hides Beast's is_done(), which never
  // holds for a chunked message once put_body has read its trailer section.
  bool is_done() const { return basic_parser::is_done() || trailer_ == trailer_state::read; }

  std::uint16_t status() const { return status_; }
  const std::optional<std::string>& location() const { return location_; }
  const std::optional<std::string>& content_type() const { return content_type_; }
  std::string& body() { return body_; }
  bool too_many_fields() const { return too_many_fields_; }

 private:
  void on_request_impl(beast::http::verb, beast::string_view, beast::string_view, int,
                       beast::error_code&) override {}
  void on_response_impl(int code, beast::string_view, int, beast::error_code& ec) override {
    // Three digits below 100 have no class (RFC 9110 section 15): the head
    // is malformed.
    if (code < 100) ec = beast::http::error::bad_status;
    status_ = static_cast<std::uint16_t>(code);
  }
  void on_field_impl(beast::http::field name, beast::string_view, beast::string_view value,
                     beast::error_code& ec) override {
    if (++fields_ > max_head_fields) {
      too_many_fields_ = true;
      ec = beast::http::error::header_limit;
      return;
    }
    if (name == beast::http::field::location && !location_) location_.emplace(value);
    if (name == beast::http::field::content_type && !content_type_) content_type_.emplace(value);
    if (name == beast::http::field::transfer_encoding) transfer_encoding_ = true;
    if (name == beast::http::field::content_length) content_length_ = true;
  }
  void on_header_impl(beast::error_code& ec) override {
    // RFC 9112 section 6.1: Transfer-Encoding overrides Content-Length, and
    // a message with both ought to be handled as an error. Beast refuses
    // them in one order only; a non-chunked coding first would leave the
    // length to frame the body.
    if (transfer_encoding_ && content_length_) ec = beast::http::error::bad_transfer_encoding;
  }
  void on_body_init_impl(const boost::optional<std::uint64_t>& length,
                         beast::error_code&) override {
    // A declared length is only a hint: the body grows as bytes arrive.
    if (length && *length <= (std::uint64_t{1} << 26)) body_.reserve(*length);
    body_started_ = true;
  }
  std::size_t on_body_impl(beast::string_view data, beast::error_code&) override {
    // Bytes put_in_place hands over are already at the end of the body.
    if (in_place_ != 0) {
      in_place_ -= data.size();
      return data.size();
    }
    body_.append(data.data(), data.size());
    return data.size();
  }
  void on_chunk_header_impl(std::uint64_t size, beast::string_view,
                            beast::error_code& ec) override {
    // Beast would next read the trailer fields as it reads the head's,
    // framing fields included (RFC 9110 section 6.5.1 forbids that): it
    // stops here, and put_body reads them.
    if (size == 0 && trailer_ == trailer_state::not_yet) {
      trailer_ = trailer_state::reached;
      ec = beast::http::error::end_of_chunk;
    }
  }
  std::size_t on_chunk_body_impl(std::uint64_t, beast::string_view data,
                                 beast::error_code&) override {
    body_.append(data.data(), data.size());
    return data.size();
  }
  void on_finish_impl(beast::error_code&) override {}

  enum class trailer_state : std::uint8_t { not_yet, reached, read };

  std::uint16_t status_ = 0;
  std::size_t fields_ = 0;
  bool transfer_encoding_ = false;
  bool content_length_ = false;
  std::size_t head_scanned_ = 0;  // bytes of `pending` put_head has searched
  trailer_state trailer_ = trailer_state::not_yet;
  bool last_chunk_line_alone_ = false;  // Beast holds "0\r\n" and no more (put_body)
  bool too_many_fields_ = false;
  bool body_started_ = false;   // on_body_init_impl has run
  std::size_t in_place_ = 0;    // bytes at the end of body_ being handed over
  std::optional<std::string> location_;
  std::optional<std::string> content_type_;
  std::string body_;
};

// RFC 9110 section 5.3: a whole head with its Transfer-Encoding field lines
// as one line, the values joined by commas in order; none when the head has
// fewer than two such lines.
std::optional<std::string> combine_transfer_encoding_lines(std::string_view head);

}  // namespace http::detail
