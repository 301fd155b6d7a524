// The response reader over a fake byte source: framing, ends of stream and
// the head limit, the same whatever size the pieces arrive in.
#include <gtest/gtest.h>

#include <cstdio>

#include "http/http_internal.h"
#include "piecewise_source.h"

namespace {

struct read_log {
  std::size_t reads = 0;
};

// One response read from `bytes` served in pieces of `piece` bytes (0: as
// much as each read asks), then `end`.
std::expected<http::response, http::failure> read(std::string_view bytes, std::size_t piece,
                                                  http::source_end end, read_log* log = nullptr) {
  return http::read_response(
      test_support::piecewise_source(bytes, piece, end, log != nullptr ? &log->reads : nullptr));
}

std::string outcome(const std::expected<http::response, http::failure>& r) {
  if (!r) {
    const char* phase = r.error().phase == http::failure_phase::request ? "request" : "body";
    return std::string(phase) + " failure: " + http::describe(r.error().cause);
  }
  return std::to_string(r->status) + " " + r->content_type.value_or("-") + " " + r->body;
}

TEST(http_response_reader, framing_and_ends_in_any_pieces) {
  using end = http::source_end;
  struct case_ {
    std::string bytes;
    end at_end;
    std::string expected;
  };
  const std::string zevo_then_trailer =
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nZEVO\r\n0\r\n";
  const case_ cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 4\r\n\r\nZEVOextra",
       end::closed, "200 text/html ZEVO"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2;x=y\r\nZE\r\n2\r\nVO\r\n0\r\nT: v\r\n\r\n",
       end::failed, "200 - ZEVO"},
      {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n"
       "HTTP/1.1 404 Not Found\r\nContent-Length: 2\r\n\r\nno",
       end::closed, "404 - no"},
      {"HTTP/1.0 200 OK\r\n\r\nto the end", end::closed, "200 - to the end"},
      // RFC 9112 section 9.8: the end of a TLS stream without close_notify
      // cannot end a close-delimited body, but framed ones are whole.
      {"HTTP/1.0 200 OK\r\n\r\nto the end", end::closed_without_notify,
       "body failure: error reading a body from connection: connection closed without TLS close_notify"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", end::closed_without_notify, "200 - ok"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nshort", end::closed,
       "body failure: error reading a body from connection: connection closed before message completed"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nshort", end::failed,
       "body failure: error reading a body from connection: Input/output error"},
      {"HTTP/1.1 200 OK\r\nContent-Len", end::closed,
       "request failure: connection closed before message completed"},
      {"HTTP/1.1 200 OK\r\nContent-Len", end::failed,
       "request failure: connection error: Input/output error"},
      {"", end::closed, "request failure: connection closed before message completed"},
      {"HTTP/1.1 057 Low\r\n\r\n", end::closed,
       "request failure: invalid HTTP response: bad status"},
      {"HTTP/1.1 999 High\r\nContent-Length: 1\r\n\r\nx", end::closed, "999 - x"},
      // RFC 9110 section 6.5.1: trailer fields are read and dropped; none of
      // them reaches what the head decided, and none is taken for framing.
      {zevo_then_trailer + "Content-Type: text/html; charset=utf-16le\r\n\r\n", end::failed,
       "200 - ZEVO"},
      {zevo_then_trailer + "Content-Length: 2\r\n\r\n", end::failed, "200 - ZEVO"},
      {zevo_then_trailer + "Transfer-Encoding: chunked\r\n\r\n", end::failed, "200 - ZEVO"},
      {zevo_then_trailer + "Location: /elsewhere\r\nConnection: close\r\n\r\n", end::failed,
       "200 - ZEVO"},
      {"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n"
       "4;x=\"y\"\r\nZEVO\r\n00;last\r\nContent-Type: text/html\r\n  folded\r\n\r\n",
       end::failed, "200 text/plain ZEVO"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\nno colon\r\n\r\n", end::failed,
       "body failure: error reading a body from connection: bad field"},
      // RFC 9110 section 5.3: field lines of one name are one field, so the
      // framing is the same however the sender split the list. Chunked
      // that is not the final coding leaves the end of the connection to
      // delimit the body (RFC 9112 section 6.3, item 4).
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked, gzip\r\n\r\n2\r\nto the end", end::closed,
       "200 - 2\r\nto the end"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nX: y\r\ntransfer-encoding: gzip\r\n\r\n"
       "2\r\nto the end",
       end::closed, "200 - 2\r\nto the end"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\nTransfer-Encoding:\r\nTransfer-Encoding: \r\n"
       "  chunked\r\n\r\n2\r\nZE\r\n0\r\n\r\n",
       end::failed, "200 - ZE"},
      // RFC 9112 section 6.1: Transfer-Encoding with Content-Length is an
      // error in either order, never a body framed by the length.
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\nContent-Length: 2\r\n\r\nokmore", end::closed,
       "request failure: invalid HTTP response: bad Transfer-Encoding"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nTransfer-Encoding: gzip\r\n\r\nokmore", end::closed,
       "request failure: invalid HTTP response: bad Transfer-Encoding"},
  };
  for (const case_& c : cases) {
    for (const std::size_t piece : {0, 1, 3}) {
      EXPECT_EQ(outcome(read(c.bytes, piece, c.at_end)), c.expected)
          << c.bytes << " in pieces of " << piece;
    }
  }
}

TEST(http_response_reader, a_body_of_many_reads_arrives_whole_however_framed) {
  // Longer than the head's first read and than one body read, and not a
  // multiple of either: the body is read straight into place across reads,
  // and not a byte past its length is taken for it.
  std::string body(150'001, 'x');
  for (std::size_t i = 0; i < body.size(); i += 997) body[i] = static_cast<char>('a' + i % 26);
  const std::string length = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                             "\r\n\r\n" + body + "NEXT";
  const std::string to_the_end = "HTTP/1.0 200 OK\r\n\r\n" + body;
  std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  for (std::size_t at = 0; at < body.size(); at += 40'000) {
    const std::string chunk = body.substr(at, 40'000);
    char size_line[32];
    std::snprintf(size_line, sizeof size_line, "%zx\r\n", chunk.size());
    chunked += size_line + chunk + "\r\n";
  }
  chunked += "0\r\n\r\n";
  for (const std::string& bytes : {length, to_the_end, chunked}) {
    for (const std::size_t piece : {0, 7'000, 70'000}) {
      const auto r = read(bytes, piece, http::source_end::closed);
      ASSERT_TRUE(r) << outcome(r);
      EXPECT_TRUE(r->body == body)
          << bytes.substr(0, 40) << " in pieces of " << piece << ": " << r->body.size() << " bytes";
    }
  }
}

TEST(http_response_reader, head_over_the_limit_fails_even_a_byte_at_a_time) {
  const std::string head = "HTTP/1.1 200 OK\r\nX: " + std::string(500'000, 'a');
  for (const std::size_t piece : {0, 1}) {
    read_log log;
    EXPECT_EQ(outcome(read(head, piece, http::source_end::closed, &log)),
              "request failure: message head is too large");
    // Nothing past the limit of 417792 bytes is asked for.
    EXPECT_LE(log.reads, piece == 0 ? 8u : 417'792u);
  }
}

TEST(http_response_reader, chunk_lines_and_trailer_section_are_bounded_like_the_head) {
  const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n";
  std::string many_fields = chunked + "0\r\n";
  for (int i = 0; i < 101; ++i) many_fields += "T" + std::to_string(i) + ": v\r\n";
  many_fields += "\r\n";
  const std::string too_large =
      "body failure: error reading a body from connection: chunk line or trailer section is too large";
  for (const std::string& bytes : {many_fields, chunked + "0\r\nT: " + std::string(500'000, 'a'),
                                   chunked + "1;" + std::string(500'000, 'a')}) {
    for (const std::size_t piece : {0, 1}) {
      read_log log;
      EXPECT_EQ(outcome(read(bytes, piece, http::source_end::closed, &log)), too_large)
          << bytes.substr(0, 80) << " in pieces of " << piece;
      // Reading stops at the head's limit of 417792 bytes.
      EXPECT_LE(log.reads, piece == 0 ? 12u : 418'000u);
    }
  }
  std::string hundred_fields = chunked + "0\r\n";
  for (int i = 0; i < 100; ++i) hundred_fields += "T" + std::to_string(i) + ": v\r\n";
  EXPECT_EQ(outcome(read(hundred_fields + "\r\n", 0, http::source_end::failed)), "200 - ok");
}

}  // namespace
