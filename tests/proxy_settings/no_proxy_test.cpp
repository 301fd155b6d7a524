// The no-proxy list: domain rules at dot boundaries, address and network items.
#include <gtest/gtest.h>

#include "proxy_settings/proxy_settings_internal.h"

namespace authorsift {
namespace {

struct bypass_case {
  const char* list;
  const char* host;
  bool bypasses;
};

TEST(no_proxy_list, matches_hosts_as_the_rules_say) {
  const bypass_case cases[] = {
      // Domain items.
      {"github.com", "github.com", true},
      {".github.com", "github.com", true},
      {".github.com", "api.github.com", true},
      {"github.com", "api.github.com", true},
      {"github.com", "a.b.github.com", true},
      {"github.com", "notgithub.com", false},
      {"hub.com", "github.com", false},
      {".hub.com", "github.com", false},
      {"api.github.com", "github.com", false},
      {"github.co", "github.com", false},
      {"GitHub.com", "github.com", false},  // byte for byte
      {"*", "github.com", true},
      {"*", "127.0.0.1", true},
      {"*", "[::1]", true},
      {"*.github.com", "api.github.com", false},  // no wildcard patterns
      // Lists: split at commas, items trimmed, empty items name nothing.
      {"example.org, github.com", "github.com", true},
      {" example.org ,\tgithub.com\t", "github.com", true},
      {"example.org,,", "github.com", false},
      {",", "github.com.", false},
      {"", "github.com", false},
      {"localhost,127.0.0.1", "github.com", false},
      // Address items.
      {"127.0.0.1", "127.0.0.1", true},
      {"127.0.0.1", "127.0.0.2", false},
      {"::1", "[::1]", true},
      {"::1", "::1", true},
      {"0:0::1", "[::1]", true},  // compared as addresses, not as text
      {"::1", "127.0.0.1", false},
      {"127.0.0.1", "[::ffff:7f00:1]", false},
      // Networks.
      {"10.0.0.0/8", "10.200.3.4", true},
      {"10.0.0.0/8", "11.0.0.1", false},
      {"192.168.1.0/25", "192.168.1.127", true},
      {"192.168.1.0/25", "192.168.1.128", false},
      {"192.168.1.77/24", "192.168.1.3", true},  // host bits of the item ignored
      {"0.0.0.0/0", "203.0.113.9", true},
      {"0.0.0.0/0", "[::1]", false},
      {"10.0.0.1/32", "10.0.0.1", true},
      {"10.0.0.1/32", "10.0.0.2", false},
      {"fd00::/8", "[fd12:3456::1]", true},
      {"fd00::/8", "[fe80::1]", false},
      {"2001:db8::/33", "[2001:db8:7fff::1]", true},
      {"2001:db8::/33", "[2001:db8:8000::1]", false},
      {"::/0", "[2001:db8::1]", true},
      // Not networks: then domain items, which never match an address host.
      {"10.0.0.0/33", "10.0.0.1", false},
      {"10.0.0.0/-1", "10.0.0.1", false},
      {"10.0.0.0/", "10.0.0.1", false},
      {"10.0.0.0/8x", "10.0.0.1", false},
      {"10.0.0.0/8x", "10.0.0.0/8x", true},  // a domain item equal to the name
      // An address-looking name is still compared as a domain against names.
      {"127.0.0.1", "localhost", false},
      {"0.1", "10.0.0.1", false},
  };
  for (const bypass_case& c : cases) {
    SCOPED_TRACE(std::string("list \"") + c.list + "\", host " + c.host);
    EXPECT_EQ(no_proxy_list::parse(c.list).bypasses(c.host), c.bypasses);
  }
}

}  // namespace
}  // namespace authorsift
