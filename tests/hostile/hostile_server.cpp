/*
 * Builds the misbehaving servers that the hostile tests and the soak share, plus a resident-memory
 * probe and loopback fetch settings. `scenarios` derives a trickle gap and an overall limit from
 * the fetch deadline. It then pairs each handler, which runs against a test-server peer, with the
 * outcome and cause text the fetch must end with. Most handlers first wait for the request head
 * with `read_head` and give up if it never comes. The TLS one reads only what is available.
 */
#include "hostile_server.h"

#include <fstream>
#include <string>

namespace hostile {

using namespace std::chrono_literals;

// Finds the "VmRSS:" line, e.g. "VmRSS:   12345 kB". `stoul` skips the spaces and stops at " kB",
// giving 12345. The result is 0 when the file cannot be opened or holds no such line.
std::size_t resident_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stoul(line.substr(6));
  }
  return 0;
}

namespace {

// The head has no closing blank line, so each scenario appends its own framing fields and the
// final "\r\n\r\n".
const std::string ok_head = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n";

// Writes `bytes` one at a time, `gap` apart, until the client goes away,
// the server stops or `limit` has passed.
void trickle(peer& p, std::string_view bytes, std::chrono::milliseconds gap,
             std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  // The index wraps modulo the size, so the text repeats until the time limit; `bytes` must not be
  // empty. A failed write or pause means the client left or the server is stopping.
  for (std::size_t i = 0; std::chrono::steady_clock::now() < until; i = (i + 1) % bytes.size()) {
    if (!p.write(bytes.substr(i, 1)) || !p.pause(gap)) return;
  }
}

}  // namespace

std::vector<scenario> scenarios(std::chrono::milliseconds deadline) {
  // The server keeps going for five deadlines so the client's deadline always fires first. With a
  // 1000 ms deadline the gap is 50 ms and the limit 5000 ms. Below 20 ms, integer division gives
  // 0, hence the 1 ms floor.
  const auto limit = deadline * 5;
  const auto gap = std::max(deadline / 20, std::chrono::milliseconds(1));
  std::vector<scenario> all;
  // clang-format off
  all.push_back({"head trickled one byte at a time past the deadline", false,
                 [=](peer& p) {
                   if (!p.read_head()) return;
                   // The head never reaches its blank line and the header value keeps growing, so
                   // only the client's deadline can end the fetch.
                   trickle(p, "HTTP/1.1 200 OK\r\nX-Slow: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", gap, limit);
                 },
                 outcome::request_error, "operation timed out", {}});
  all.push_back({"garbage status line", false,
                 [](peer& p) {
                   if (p.read_head()) p.write("SSH-2.0-OpenSSH_9.2\r\n\r\n");
                 },
                 outcome::request_error, "invalid HTTP response", {}});
  all.push_back({"HTTP/1.0 answer delimited by the end of the connection", false,
                 [](peer& p) {
                   if (p.read_head()) p.write("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nold ZEVO");
                 },
                 outcome::page_text, {}, "old ZEVO"});
  all.push_back({"100 and 103 before the final response", false,
                 [](peer& p) {
                   if (!p.read_head()) return;
                   p.write("HTTP/1.1 100 Continue\r\n\r\n");
                   p.write("HTTP/1.1 103 Early Hints\r\nLink: </style.css>; rel=preload\r\n\r\n");
                   p.write(ok_head + "Content-Length: 5\r\n\r\nfinal");
                 },
                 outcome::page_text, {}, "final"});
  // RFC 9112 section 6.1: Transfer-Encoding overrides Content-Length, and
  // such a message ought to be handled as an error (request smuggling); the
  // one thing that must never happen is framing by the Content-Length.
  all.push_back({"Content-Length together with Transfer-Encoding", false,
                 [](peer& p) {
                   if (p.read_head()) {
                     p.write(ok_head + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n"
                                       "5\r\nchunk\r\n0\r\n\r\n");
                   }
                 },
                 outcome::request_error, "invalid HTTP response", {}});
  // RFC 9112 section 6.3, item 5: an invalid Content-Length is an
  // unrecoverable framing error.
  all.push_back({"conflicting Content-Lengths", false,
                 [](peer& p) {
                   if (p.read_head()) p.write(ok_head + "Content-Length: 3\r\nContent-Length: 4\r\n\r\nabcd");
                 },
                 outcome::request_error, "invalid HTTP response", {}});
  // The size has 17 hex digits, one more than 64 bits hold. The head is valid, so the failure
  // comes in the body.
  all.push_back({"chunk size that overflows 64 bits", false,
                 [](peer& p) {
                   if (p.read_head()) {
                     p.write(ok_head + "Transfer-Encoding: chunked\r\n\r\n"
                                       "1\r\na\r\n10000000000000001\r\nb\r\n0\r\n\r\n");
                   }
                 },
                 outcome::body_error, "error reading a body from connection", {}});
  // `tls` makes the client speak https to this plain server. The handler then sends a truncated
  // record and returns, closing the connection mid-handshake.
  all.push_back({"server closes in the middle of the TLS handshake", true,
                 [](peer& p) {
                   (void)p.read_available();  // the ClientHello
                   p.write("\x16\x03\x03\x00\x40\x02\x00\x00");  // a ServerHello cut short
                 },
                 outcome::request_error, "", {}});
  all.push_back({"head of 10 MB", false,
                 [](peer& p) {
                   if (!p.read_head()) return;
                   std::string head = ok_head;
                   const std::string field = "X-Filler: " + std::string(1000, 'f') + "\r\n";
                   while (head.size() < 10 * 1024 * 1024) head += field;
                   p.write(head + "Content-Length: 0\r\n\r\n");
                 },
                 outcome::request_error, "message head is too large", {}});
  all.push_back({"head of 10 MB in one field", false,
                 [](peer& p) {
                   if (!p.read_head()) return;
                   // The same size in a single field, so the head limit must hold within one line,
                   // not just across many.
                   p.write(ok_head + "X-Filler: " + std::string(10 * 1024 * 1024, 'f') + "\r\n\r\n");
                 },
                 outcome::request_error, "message head is too large", {}});
  all.push_back({"body that never ends before the body deadline", false,
                 [=](peer& p) {
                   if (!p.read_head()) return;
                   if (!p.write(ok_head + "Transfer-Encoding: chunked\r\n\r\n")) return;
                   // One-byte chunks with no terminating 0 chunk keep the body open. The
                   // "operation timed out" cause makes the test use the short deadline.
                   trickle(p, "1\r\nz\r\n", gap, limit);
                 },
                 outcome::decode_error, "operation timed out", {}});
  all.push_back({"body cut short of its Content-Length", false,
                 [](peer& p) {
                   // Five of the 100 promised bytes arrive, then the handler returns and the
                   // connection closes.
                   if (p.read_head()) p.write(ok_head + "Content-Length: 100\r\n\r\nshort");
                 },
                 outcome::body_error, "error reading a body from connection", {}});
  all.push_back({"connection reset before any answer", false,
                 [](peer& p) {
                   // The empty cause text matches any message.
                   if (p.read_head()) p.reset();
                 },
                 outcome::request_error, "", {}});
  all.push_back({"more than 100 header fields", false,
                 [](peer& p) {
                   if (!p.read_head()) return;
                   std::string head = ok_head;
                   // 120 short fields keep the head small in bytes, so only a field-count limit
                   // can produce this error.
                   for (int i = 0; i < 120; ++i) head += "X-F" + std::to_string(i) + ": v\r\n";
                   p.write(head + "Content-Length: 0\r\n\r\n");
                 },
                 outcome::request_error, "message head is too large", {}});
  // clang-format on
  return all;
}

authorsift::fetch_test_settings loopback_fetch_settings(std::chrono::milliseconds timeout) {
  authorsift::fetch_test_settings s;
  s.timeout = timeout;
  // Name and port are ignored; every lookup gives the loopback address.
  s.resolver = [](const std::string&, std::uint16_t) -> http::resolve_result {
    return std::vector<std::string>{"127.0.0.1"};
  };
  return s;
}

}  // namespace hostile
