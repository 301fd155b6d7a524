// The no-proxy list: which request hosts skip the proxy.
#include <arpa/inet.h>

#include <charconv>
#include <cstring>

#include "proxy_settings/proxy_settings_internal.h"

namespace authorsift {
namespace {

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(blank_characters);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(blank_characters);
  return text.substr(first, last - first + 1);
}

struct ip_address {
  bool v6 = false;
  std::array<std::uint8_t, 16> bytes{};
};

// An IPv4 address in dotted-decimal or an IPv6 address in its text form
// (RFC 4291 section 2.2), as inet_pton reads them; none for anything else.
std::optional<ip_address> parse_ip(std::string_view text) {
  // inet_pton wants a terminated string; no address text is this long.
  char buffer[64];
  if (text.empty() || text.size() >= sizeof buffer) return std::nullopt;
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  ip_address address;
  if (inet_pton(AF_INET, buffer, address.bytes.data()) == 1) return address;
  if (inet_pton(AF_INET6, buffer, address.bytes.data()) == 1) {
    address.v6 = true;
    return address;
  }
  return std::nullopt;
}

}  // namespace

no_proxy_list no_proxy_list::parse(std::string_view text) {
  no_proxy_list list;
  while (true) {
    const auto comma = text.find(',');
    const std::string_view item = trim(text.substr(0, comma));
    // An empty item (as in "a,,b" or a trailing comma) names nothing.
    if (!item.empty()) {
      const auto slash = item.find('/');
      network net;
      bool is_network = false;
      if (const auto address = parse_ip(item.substr(0, slash))) {
        net.v6 = address->v6;
        net.bytes = address->bytes;
        const unsigned width = net.v6 ? 128 : 32;
        if (slash == std::string_view::npos) {
          net.prefix = width;
          is_network = true;
        } else {
          const std::string_view digits = item.substr(slash + 1);
          unsigned prefix = 0;
          const auto [end, error] =
              std::from_chars(digits.data(), digits.data() + digits.size(), prefix);
          if (!digits.empty() && error == std::errc{} && end == digits.data() + digits.size() &&
              prefix <= width) {
            net.prefix = prefix;
            is_network = true;
          }
        }
      }
      if (is_network) {
        list.networks_.push_back(net);
      } else {
        if (item == "*") list.everything_ = true;
        list.domains_.emplace_back(item);
      }
    }
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return list;
}

bool no_proxy_list::bypasses(std::string_view host) const {
  // "*" stands for every host, IP literals included.
  if (everything_) return true;
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }

  if (const auto address = parse_ip(host)) {
    for (const network& net : networks_) {
      if (net.v6 != address->v6) continue;
      // Compare whole bytes of the prefix, then the leading bits of the next.
      const unsigned whole = net.prefix / 8;
      const unsigned rest = net.prefix % 8;
      if (std::memcmp(net.bytes.data(), address->bytes.data(), whole) != 0) continue;
      if (rest != 0) {
        const auto mask = static_cast<std::uint8_t>(0xFF00u >> rest);
        if ((net.bytes[whole] & mask) != (address->bytes[whole] & mask)) continue;
      }
      return true;
    }
    return false;
  }

  for (const std::string& domain : domains_) {
    if (domain == host) return true;
    if (domain.size() == host.size() + 1 && domain.front() == '.' &&
        std::string_view(domain).substr(1) == host) {
      return true;
    }
    if (host.ends_with(domain)) {
      // ".example.com" matches below example.com; "example.com" matches
      // "www.example.com" but not "badexample.com".
      if (domain.front() == '.') return true;
      if (host.size() > domain.size() && host[host.size() - domain.size() - 1] == '.') {
        return true;
      }
    }
  }
  return false;
}

}  // namespace authorsift
