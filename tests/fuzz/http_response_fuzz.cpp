// The HTTP client's response reader (http::read_response): the bytes of a
// connection fed through a fake stream, in pieces of a size the input
// chooses, then an end of the kind it chooses. Head buffer growth and
// limits, 1xx skipping, Content-Length, chunked and close-delimited bodies
// run as in a fetch.
//
// Input: one byte of flags (bits 0 and 1: the end, 1 TLS without
// close_notify, 2 a read error, else a clean close; bit 2: the bytes are
// followed by as many "a" as make 512 KiB, to reach the head limit or make
// a long body; bits 3 to 7: the piece size, 0 for as much as each read
// asks, in KiB with padding), then the bytes.
//
// Invariants: a failure has a cause with text and its phase is the
// request's or the body's; a response is final (200 to 999) and its body
// no longer than what was sent; whatever the pieces are, the same response
// comes out, or a failure in the same phase (its text may differ: the
// parser checks a start line as soon as it has one, unless it is waiting
// for the end of a head it has already seen part of).
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "http/http_internal.h"
#include "piecewise_source.h"

namespace {

constexpr std::size_t padded_size = 512 * 1024;

std::string outcome(const std::expected<http::response, http::failure>& r) {
  if (!r) return "failure in phase " + std::to_string(static_cast<int>(r.error().phase));
  return "response " + std::to_string(r->status) + " [" + r->content_type.value_or("-") + "] " +
         r->body;
}

std::expected<http::response, http::failure> read(std::string_view bytes, std::size_t piece,
                                                  http::source_end end) {
  return http::read_response(test_support::piecewise_source(bytes, piece, end));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t flags = data[0];
  http::source_end end = http::source_end::closed;
  if ((flags & 3) == 1) end = http::source_end::closed_without_notify;
  if ((flags & 3) == 2) end = http::source_end::failed;
  const bool padded = (flags & 4) != 0;
  const std::size_t piece = (flags >> 3) * (padded ? 1024 : 1);
  std::string bytes(fuzz::as_text(data + 1, size - 1));
  if (padded && bytes.size() < padded_size) bytes.resize(padded_size, 'a');

  const auto result = read(bytes, piece, end);
  if (!result) {
    if (http::describe(result.error().cause).empty()) fuzz::fail("failure without a cause");
    if (result.error().phase != http::failure_phase::request &&
        result.error().phase != http::failure_phase::body) {
      fuzz::fail("failure in a phase the reader has not");
    }
  } else {
    if (result->status < 200 || result->status > 999)
      fuzz::fail("a status that is not final came out");
    if (result->body.size() > bytes.size()) fuzz::fail("body longer than the bytes sent");
  }
  if (piece != 0) {
    const std::string whole = outcome(read(bytes, 0, end));
    const std::string pieces = outcome(result);
    if (whole != pieces)
      fuzz::fail("the outcome depends on the pieces", pieces + "\n----\n" + whole);
  }
  return 0;
}
