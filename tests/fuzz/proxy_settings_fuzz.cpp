// The proxy-variable parser and the no-proxy list. Input: one mode byte;
// with its low bit clear the rest is a proxy variable's value, else it is
// "list" 0xFF "host" 0xFF "extra item".
//
// Invariants: a proxy that counts has a host that the URL parser accepts
// again as the host of an http URL; a value that is not UTF-8, or white
// space alone, never counts. Adding an item to a no-proxy list never takes
// a bypass away, and a list naming the host itself bypasses it.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "proxy_settings/proxy_settings_internal.h"
#include "url/url.h"

namespace {

bool is_space_only(std::string_view s) {
  for (const char c : s) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') return false;
  }
  return true;
}

void check_proxy_variable(std::string_view value) {
  const auto proxy = authorsift::parse_proxy_variable(value);
  if (!proxy) return;
  if (!fuzz::is_valid_utf8(value)) fuzz::fail("a value that is not UTF-8 counts");
  if (is_space_only(value)) fuzz::fail("white space alone counts");
  if (proxy->host.empty()) fuzz::fail("proxy without a host", value);
  const auto again = url::parse("http://" + proxy->host + ":" + std::to_string(proxy->port) + "/");
  if (!again || again->hostname() != proxy->host)
    fuzz::fail("proxy host does not parse again", proxy->host);
}

std::string_view next_field(std::string_view& rest) {
  const std::size_t split = rest.find('\xFF');
  const std::string_view field = rest.substr(0, split);
  rest = split == std::string_view::npos ? std::string_view{} : rest.substr(split + 1);
  return field;
}

void check_no_proxy(std::string_view rest) {
  const std::string list(next_field(rest));
  const std::string host(next_field(rest));
  const std::string extra(next_field(rest));
  const bool bypass = authorsift::no_proxy_list::parse(list).bypasses(host);
  if (bypass && !authorsift::no_proxy_list::parse(list + "," + extra).bypasses(host)) {
    fuzz::fail("an added item took a bypass away", list + " | " + host + " | " + extra);
  }
  // A host as a URL gives it: a name or address, no white space, no comma,
  // and not an IPv6 literal in brackets (items are written without them).
  const auto parsed = url::parse("http://" + host + "/");
  if (!parsed || parsed->hostname() != host || host.empty() || host.front() == '[') return;
  if (host.find(',') != std::string::npos) return;
  if (!authorsift::no_proxy_list::parse(list + "," + host).bypasses(host)) {
    fuzz::fail("a list naming the host does not bypass it", list + " | " + host);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest = fuzz::as_text(data + 1, size - 1);
  if ((data[0] & 1) == 0) {
    check_proxy_variable(rest);
  } else {
    check_no_proxy(rest);
  }
  return 0;
}
