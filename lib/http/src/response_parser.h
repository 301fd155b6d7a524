// One HTTP/1.1 response (RFC 9112): Beast's parser does the framing
// (chunked, Content-Length, end of connection; section 6.3); this keeps only
// what the client looks at and enforces the head limits.
#pragma once

#include <boost/beast/http/basic_parser.hpp>

#include <limits>
#include <optional>
#include <string>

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
  }
  void on_header_impl(beast::error_code&) override {}
  void on_body_init_impl(const boost::optional<std::uint64_t>& length,
                         beast::error_code&) override {
    // A declared length is only a hint: the body grows as bytes arrive.
    if (length && *length <= (std::uint64_t{1} << 26)) body_.reserve(*length);
  }
  std::size_t on_body_impl(beast::string_view data, beast::error_code&) override {
    body_.append(data.data(), data.size());
    return data.size();
  }
  void on_chunk_header_impl(std::uint64_t, beast::string_view, beast::error_code&) override {}
  std::size_t on_chunk_body_impl(std::uint64_t, beast::string_view data,
                                 beast::error_code&) override {
    body_.append(data.data(), data.size());
    return data.size();
  }
  void on_finish_impl(beast::error_code&) override {}

  std::uint16_t status_ = 0;
  std::size_t fields_ = 0;
  bool too_many_fields_ = false;
  std::optional<std::string> location_;
  std::optional<std::string> content_type_;
  std::string body_;
};

}  // namespace http::detail
