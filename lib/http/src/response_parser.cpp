#include "response_parser.h"

#include <boost/asio/buffer.hpp>

#include <algorithm>
#include <vector>

#include "infra/infra.h"

namespace http::detail {

namespace {

// Bytes for basic_parser::put's one-buffer overload, which its buffer-sequence
// form only forwards to for a single buffer.
beast::net::const_buffer bytes_of(std::string_view s) { return {s.data(), s.size()}; }

using http_error = beast::http::error;

// RFC 9110 section 5.5: field-vchar, SP and HTAB; no other control.
bool is_field_value_char(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u == '\t' || (u >= 0x20 && u != 0x7f);
}

// Checks the field lines of a trailer section, `fields` being the lines
// each with its CRLF, without the empty line that ends the section. The
// fields themselves are not kept: RFC 9110 section 6.5.1 allows a recipient
// to merge a trailer field into the header section only where the field's
// definition allows it, and none of the fields this client reads does.
beast::error_code check_trailer_fields(std::string_view fields) {
  std::size_t count = 0;
  while (!fields.empty()) {
    const std::size_t eol = fields.find("\r\n");
    std::string_view line = fields.substr(0, eol);
    fields.remove_prefix(eol + 2);
    std::string_view value = line;
    if (line.front() == ' ' || line.front() == '\t') {
      // obs-fold (RFC 9112 section 5.2) continues the field line before.
      if (count == 0) return http_error::bad_field;
    } else {
      const std::size_t colon = line.find(':');
      if (colon == 0 || colon == std::string_view::npos) return http_error::bad_field;
      for (const char c : line.substr(0, colon)) {
        if (!infra::is_http_token_code_point(c)) return http_error::bad_field;
      }
      if (++count > max_head_fields) return http_error::header_limit;
      value = line.substr(colon + 1);
    }
    for (const char c : value) {
      if (!is_field_value_char(c)) return http_error::bad_value;
    }
  }
  return {};
}

// OWS (RFC 9110 section 5.6.3) off both ends.
std::string_view trim_ows(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<std::string> combine_transfer_encoding_lines(std::string_view head) {
  constexpr std::string_view name = "transfer-encoding";
  struct field_line {
    std::size_t begin = 0, end = 0;  // with its obs-fold continuations and CRLFs
    bool transfer_encoding = false;
  };
  // The status line stays as it is; field lines run up to the empty line.
  const std::size_t status_end = head.find("\r\n") + 2;
  std::vector<field_line> lines;
  std::size_t transfer_encodings = 0;
  for (std::size_t at = status_end; at + 2 < head.size();) {
    const std::size_t next = head.find("\r\n", at) + 2;
    if (!lines.empty() && (head[at] == ' ' || head[at] == '\t')) {
      lines.back().end = next;
    } else {
      const std::string_view line = head.substr(at, next - at);
      const bool te = line.size() > name.size() && line[name.size()] == ':' &&
                      beast::iequals(beast::string_view(line.data(), name.size()),
                                     beast::string_view(name.data(), name.size()));
      transfer_encodings += te ? 1 : 0;
      lines.push_back({at, next, te});
    }
    at = next;
  }
  if (transfer_encodings < 2) return std::nullopt;

  // The combined value: each line's value with its folds unfolded (RFC 9112
  // section 5.2, each fold a space), empty ones left out (RFC 9110 section
  // 5.6.1 has a recipient ignore empty list elements).
  std::string value;
  for (const field_line& l : lines) {
    if (!l.transfer_encoding) continue;
    std::string_view rest =
        head.substr(l.begin + name.size() + 1, l.end - l.begin - name.size() - 1);
    std::string unfolded;
    while (!rest.empty()) {
      const std::size_t eol = rest.find("\r\n");
      if (!unfolded.empty()) unfolded += ' ';
      unfolded += trim_ows(rest.substr(0, eol));
      rest.remove_prefix(eol + 2);
    }
    const std::string_view part = trim_ows(unfolded);
    if (part.empty()) continue;
    if (!value.empty()) value += ", ";
    value += part;
  }
  std::string combined(head.substr(0, status_end));
  bool written = false;
  for (const field_line& l : lines) {
    if (!l.transfer_encoding) {
      combined += head.substr(l.begin, l.end - l.begin);
    } else if (!written) {
      written = true;
      combined += "Transfer-Encoding: ";
      combined += value;
      combined += "\r\n";
    }
  }
  combined += "\r\n";
  return combined;
}

void response_parser::put_head(std::string& pending, beast::error_code& ec) {
  ec = {};
  // Bytes only arrive at the end while a head is incomplete: the search goes
  // on from where it stopped, so a head trickled a byte at a time is read in
  // linear time.
  const std::size_t end = pending.find("\r\n\r\n", head_scanned_);
  if (end == std::string::npos) {
    head_scanned_ = pending.size() < 3 ? 0 : pending.size() - 3;
    // Bytes that cannot begin "HTTP/" are not HTTP: the parser says so now
    // rather than after a whole head of them.
    constexpr std::string_view version = "HTTP/";
    const std::size_t n = std::min(pending.size(), version.size());
    if (std::string_view(pending).substr(0, n) != version.substr(0, n)) {
      const std::size_t used = put(bytes_of(pending), ec);
      pending.erase(0, used);
      if (used != 0) head_scanned_ = 0;
    }
    if (!ec) ec = http_error::need_more;
    return;
  }
  // Beast judges the framing fields a line at a time; given the head whole
  // with its Transfer-Encoding lines as one, it judges the combined value,
  // as RFC 9110 section 5.3 has a recipient do.
  const std::size_t head_size = end + 4;
  const std::optional<std::string> combined =
      combine_transfer_encoding_lines(std::string_view(pending).substr(0, head_size));
  const std::size_t used = combined
                               ? put(bytes_of(*combined), ec)
                               : put(bytes_of(std::string_view(pending).substr(0, head_size)), ec);
  if (ec) return;
  // Beast takes a whole head whole.
  if (used != (combined ? combined->size() : head_size) || !is_header_done()) {
    ec = http_error::bad_field;
    return;
  }
  pending.erase(0, head_size);
}

std::size_t response_parser::in_place_room(std::size_t most) {
  if (!is_header_done() || is_done() || chunked()) return 0;
  if (!body_started_) {
    // Beast starts the body at the first put after the head, empty or not.
    beast::error_code ec;
    put(beast::net::const_buffer(), ec);
    if (ec || is_done()) return 0;
  }
  if (const auto remaining = content_length_remaining()) {
    return static_cast<std::size_t>(std::min<std::uint64_t>(*remaining, most));
  }
  return most;
}

void response_parser::put_in_place(std::size_t n, beast::error_code& ec) {
  // The room was at most what the body lacks, so Beast takes all of it as
  // body and nothing is left to give back.
  in_place_ = n;
  put(bytes_of(std::string_view(body_).substr(body_.size() - n)), ec);
  in_place_ = 0;
}

void response_parser::put_body(std::string& pending, beast::error_code& ec) {
  ec = {};
  // Beast 1.74 asserts, once it has read the last chunk's line, that every
  // later call gives it at least five bytes, the shortest last chunk with
  // the empty line that ends the trailer section ("0\r\n\r\n"). Its own
  // need-more answer to the line alone ("0\r\n", when the last chunk is
  // the first) asks for only one byte more, so a byte trickled then would
  // break that assertion: such a call waits for the fifth byte.
  if (last_chunk_line_alone_ && pending.size() < 5) {
    ec = http_error::need_more;
    return;
  }
  const std::size_t used = put(bytes_of(pending), ec);
  last_chunk_line_alone_ = ec == http_error::need_more && used == 0 && pending == "0\r\n";
  pending.erase(0, used);
  if (trailer_ != trailer_state::reached) return;
  // Beast stopped at the last chunk, having found the end of the trailer
  // section: `pending` holds the CRLF that ends the chunk before (none when
  // the last chunk is the only one), the last chunk's line, the trailer
  // fields and the empty line, whole.
  ec = {};
  const std::size_t line = pending.starts_with("\r\n") ? 2 : 0;
  const std::size_t fields = pending.find("\r\n", line) + 2;
  const std::size_t end = pending.find("\r\n\r\n", fields - 2) + 4;
  ec = check_trailer_fields(std::string_view(pending).substr(fields, end - 2 - fields));
  if (ec) return;
  pending.erase(0, end);
  trailer_ = trailer_state::read;
}

}  // namespace http::detail
