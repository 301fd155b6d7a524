#include "response_reader.h"

#include "http/http_internal.h"

#include <boost/asio/ssl/error.hpp>

#include <algorithm>
#include <exception>
#include <new>

namespace http::detail {

namespace {

constexpr std::size_t body_read_size = std::size_t{64} * 1024;

// One read of at most `room` bytes straight onto the end of `into`, with no
// buffer between and nothing cleared first, so a byte trickled at a time
// costs that byte. Whatever the read throws (memory running out) is thrown
// again once `into` holds what it held before.
io_result read_onto(byte_stream& in, std::string& into, std::size_t room,
                    clock::time_point deadline) {
  io_result r;
  std::exception_ptr thrown;
  const std::size_t held = into.size();
  into.resize_and_overwrite(held + room, [&](char* data, std::size_t) noexcept {
    try {
      r = in.read_some(asio::buffer(data + held, room), deadline);
    } catch (...) {
      thrown = std::current_exception();
      r.bytes = 0;
    }
    return held + r.bytes;
  });
  if (thrown) std::rethrow_exception(thrown);
  return r;
}

}  // namespace

std::expected<std::unique_ptr<response_parser>, head_failure> read_head(
    byte_stream& in, clock::time_point deadline) {
  bool received_any = false;
  auto parser = std::make_unique<response_parser>();
  parser->eager(false);
  const auto fail = [&](error why) {
    return std::unexpected(head_failure{step_failure{std::move(why)}, !received_any});
  };
  for (;;) {
    if (!in.pending.empty()) {
      beast::error_code ec;
      parser->put_head(in.pending, ec);
      if (ec == beast::http::error::header_limit)
        return fail(error(error_code::message_head_too_large));
      if (ec && ec != beast::http::error::need_more) {
        return fail(error(error_code::invalid_http_response, error(ec.message())));
      }
      if (parser->is_header_done()) {
        // RFC 9110 section 15.2: interim responses precede the final one.
        if (parser->status() >= 100 && parser->status() < 200) {
          parser = std::make_unique<response_parser>();
          parser->eager(false);
          continue;
        }
        return parser;
      }
    }
    const std::size_t held = in.pending.size();
    if (held >= max_head_bytes) return fail(error(error_code::message_head_too_large));
    // The buffer starts at 8192 bytes and doubles up to the head limit.
    const std::size_t room = std::min(std::max(held, initial_read_buffer), max_head_bytes - held);
    const io_result r = read_onto(in, in.pending, room, deadline);
    if (r.bytes > 0) received_any = true;
    if (r.timed_out) return std::unexpected(head_failure{timed_out(), false});
    if (r.ec && r.bytes == 0) {
      if (is_end_of_stream(r.ec))
        return fail(error(error_code::connection_closed_before_message_completed));
      return fail(error(error_code::connection_error, error(r.ec.message())));
    }
  }
}

std::expected<void, step_failure> read_body(byte_stream& in, response_parser& parser,
                                            clock::time_point deadline) {
  const auto fail = [](error why) {
    return std::unexpected(step_failure{error(error_code::error_reading_body, std::move(why))});
  };
  parser.eager(true);
  for (;;) {
    // A head that ends the message (a 304, Content-Length: 0) leaves the
    // parser complete before any body byte; what follows is not this body.
    if (parser.is_done()) return {};
    if (!in.pending.empty()) {
      beast::error_code ec;
      parser.put_body(in.pending, ec);
      if (ec == beast::http::error::header_limit)
        return fail(error(error_code::chunked_framing_too_large));
      if (ec && ec != beast::http::error::need_more) return fail(error(ec.message()));
      if (parser.is_done()) return {};
    }
    io_result r;
    if (const std::size_t room = parser.in_place_room(body_read_size); room > 0) {
      // A body framed by Content-Length (reserved from it) or by the
      // connection's end is read straight into the body: no byte of it is
      // copied again on its way to the caller.
      r = read_onto(in, parser.body(), room, deadline);
      if (r.bytes > 0) {
        beast::error_code ec;
        parser.put_in_place(r.bytes, ec);
        if (ec) return fail(error(ec.message()));
      }
    } else {
      // A chunked body goes through `pending`, where what the parser leaves
      // is a chunk line or a trailer section it has not seen the end of:
      // held to the head's limit, not to memory's.
      const std::size_t held = in.pending.size();
      if (held >= max_head_bytes) return fail(error(error_code::chunked_framing_too_large));
      r = read_onto(in, in.pending, std::min(body_read_size, max_head_bytes - held), deadline);
    }
    if (r.timed_out) return std::unexpected(timed_out());
    if (r.ec && r.bytes == 0) {
      if (r.ec == asio::error::eof) {
        // A clean end: for a body delimited by the connection's end (RFC 9112
        // section 6.3, item 8) that ends the body; otherwise it is early.
        beast::error_code ec;
        parser.put_eof(ec);
        if (ec) return fail(error(error_code::connection_closed_before_message_completed));
        return {};
      }
      if (r.ec == asio::ssl::error::stream_truncated) {
        // RFC 9112 section 9.8: without a closure alert only Content-Length
        // or the last chunk can show the body is whole; a body delimited by
        // the connection's end may have been cut by a third party.
        return fail(error(error_code::connection_closed_without_close_notify));
      }
      return fail(error(r.ec.message()));
    }
  }
}

}  // namespace http::detail

namespace http {

namespace {

class source_stream final : public detail::byte_stream {
 public:
  explicit source_stream(const byte_source& source) : source_(source) {}

  detail::io_result read_some(detail::asio::mutable_buffer into,
                              detail::clock::time_point) override {
    const source_read r = source_(std::span<char>(static_cast<char*>(into.data()), into.size()));
    detail::io_result out;
    out.bytes = std::min(r.bytes, into.size());
    switch (r.end) {
      case source_end::none:
        // A source with nothing to give and no end would be read forever.
        if (out.bytes == 0)
          out.ec = boost::system::errc::make_error_code(boost::system::errc::io_error);
        break;
      case source_end::closed: out.ec = detail::asio::error::eof; break;
      case source_end::closed_without_notify:
        out.ec = detail::asio::ssl::error::stream_truncated;
        break;
      case source_end::failed:
        out.ec = boost::system::errc::make_error_code(boost::system::errc::io_error);
        break;
    }
    return out;
  }

 private:
  const byte_source& source_;
};

}  // namespace

std::expected<response, failure> read_response(const byte_source& source) {
  // Memory running out is a failure of the phase it happens in.
  failure_phase phase = failure_phase::request;
  try {
    source_stream in(source);
    const auto no_deadline = detail::clock::time_point::max();
    auto head = detail::read_head(in, no_deadline);
    if (!head) return std::unexpected(failure{phase, std::move(head.error().why.cause)});
    detail::response_parser& parser = **head;
    phase = failure_phase::body;
    if (auto body = detail::read_body(in, parser, no_deadline); !body) {
      return std::unexpected(failure{phase, std::move(body.error().cause)});
    }
    return response{parser.status(), parser.content_type(), std::move(parser.body())};
  } catch (const std::bad_alloc&) {
    return std::unexpected(failure{phase, error(error_code::out_of_memory)});
  }
}

}  // namespace http
