// The judgement of a proxy's reply to CONNECT, fed the way the client feeds
// it: reads of the sizes the input chooses, into an 8192-byte buffer.
// Input: one byte per read giving its size (0 ends the plan; the last
// reads see the end of the stream), the plan ended by 0, then the reply.
//
// Invariants: the reading always ends (open or a failure) before the
// buffer overflows; "open" only for a complete head whose first 12 bytes
// are "HTTP/1.x 200"; each failure has its text.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "http/http_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::size_t> plan;
  std::size_t i = 0;
  for (; i < size && data[i] != 0; ++i) plan.push_back(data[i]);
  if (i < size) ++i;
  const std::string_view reply = fuzz::as_text(data + i, size - i);

  std::string buffer;
  std::size_t offered = 0;
  for (std::size_t read = 0;; ++read) {
    const std::size_t want = read < plan.size() ? plan[read] : 4096;
    const std::size_t room = http::tunnel_reply_buffer_size - buffer.size();
    const std::size_t n = std::min({want, room, reply.size() - offered});
    const bool at_eof = n == 0;
    buffer.append(reply.substr(offered, n));
    offered += n;
    const auto judged = http::judge_tunnel_reply(buffer, at_eof);
    if (!judged) {
      if (http::describe(judged.error()).empty()) fuzz::fail("tunnel failure without text");
      return 0;
    }
    if (*judged == http::tunnel_progress::open) {
      const std::string_view start = std::string_view(buffer).substr(0, 12);
      if ((start != "HTTP/1.1 200" && start != "HTTP/1.0 200") || !buffer.ends_with("\r\n\r\n")) {
        fuzz::fail("tunnel opened on a reply that is no complete 200", buffer);
      }
      return 0;
    }
    if (buffer.size() >= http::tunnel_reply_buffer_size) fuzz::fail("need_more with a full buffer");
    if (read > reply.size() + plan.size() + 2) fuzz::fail("tunnel reading does not end");
  }
}
