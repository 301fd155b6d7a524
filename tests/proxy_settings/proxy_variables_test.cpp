// Proxy variables: which values count, what they name, and their precedence.
#include <gtest/gtest.h>

#include <map>

#include "proxy_settings/proxy_settings_internal.h"

namespace authorsift {
namespace {

struct variable_case {
  const char* value;
  bool counts;
  bool tls;
  const char* host;
  std::uint16_t port;
  std::optional<std::string> credentials;
};

TEST(parse_proxy_variable, reads_values_as_users_write_them) {
  const variable_case cases[] = {
      {"http://proxy.example:3128", true, false, "proxy.example", 3128, {}},
      {"http://proxy.example", true, false, "proxy.example", 80, {}},
      {"https://proxy.example", true, true, "proxy.example", 443, {}},
      {"https://proxy.example:8443/", true, true, "proxy.example", 8443, {}},
      {"HTTP://Proxy.Example:3128", true, false, "proxy.example", 3128, {}},
      // No scheme: "proxy.example:3128" would parse as scheme "proxy.example"
      // with no host, "127.0.0.1:3128" not at all.
      {"proxy.example:3128", true, false, "proxy.example", 3128, {}},
      {"127.0.0.1:3128", true, false, "127.0.0.1", 3128, {}},
      {"localhost", true, false, "localhost", 80, {}},
      {"[::1]:3128", true, false, "[::1]", 3128, {}},
      {"http://[::1]:3128", true, false, "[::1]", 3128, {}},
      {"  http://proxy.example:3128\t", true, false, "proxy.example", 3128, {}},
      // Credentials only with a password, both percent-decoded.
      {"http://user:secret@proxy.example:3128", true, false, "proxy.example", 3128, "user:secret"},
      {"http://us%40er:p%3Ass%25w@proxy.example", true, false, "proxy.example", 80, "us@er:p:ss%w"},
      {"user:secret@proxy.example:3128", true, false, "proxy.example", 3128, "user:secret"},
      {"http://user@proxy.example:3128", true, false, "proxy.example", 3128, {}},
      {"http://:secret@proxy.example:3128", true, false, "proxy.example", 3128, ":secret"},
      // Values that do not count.
      {"", false, false, "", 0, {}},
      {"   \t ", false, false, "", 0, {}},
      {"socks5://proxy.example:1080", false, false, "", 0, {}},
      {"socks5h://proxy.example:1080", false, false, "", 0, {}},
      {"ftp://proxy.example", false, false, "", 0, {}},
      {"file:///tmp/proxy", false, false, "", 0, {}},
      {"http://proxy.example:99999", false, false, "", 0, {}},
      {"http://exa mple:3128", false, false, "", 0, {}},
      {"http://", false, false, "", 0, {}},
      {"\xff\xfeproxy:3128", false, false, "", 0, {}},
      {"http://proxy.example/\xc0\xaf", false, false, "", 0, {}},
  };
  for (const variable_case& c : cases) {
    SCOPED_TRACE(c.value);
    const auto proxy = parse_proxy_variable(c.value);
    ASSERT_EQ(proxy.has_value(), c.counts);
    if (!proxy) continue;
    EXPECT_EQ(proxy->tls, c.tls);
    EXPECT_EQ(proxy->host, c.host);
    EXPECT_EQ(proxy->port, c.port);
    EXPECT_EQ(proxy->basic_credentials, c.credentials);
  }
}

env_lookup fake_env(std::map<std::string, std::string> variables) {
  return [variables = std::move(variables)](std::string_view name) -> std::optional<std::string> {
    const auto found = variables.find(std::string(name));
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
}

struct table_case {
  const char* what;
  std::map<std::string, std::string> env;
  const char* http_host;   // nullptr: no entry
  const char* https_host;  // nullptr: no entry
};

TEST(build_proxy_table, precedence_of_the_variables) {
  // clang-format off
  const table_case cases[] = {
      {"nothing set", {}, nullptr, nullptr},
      {"upper case first", {{"HTTP_PROXY", "a:1"}, {"http_proxy", "b:1"},
                            {"HTTPS_PROXY", "c:1"}, {"https_proxy", "d:1"}}, "a", "c"},
      {"lower case alone", {{"http_proxy", "b:1"}, {"https_proxy", "d:1"}}, "b", "d"},
      {"each entry from its own variables", {{"HTTPS_PROXY", "c:1"}}, nullptr, "c"},
      {"ALL_PROXY over both", {{"ALL_PROXY", "e:1"}, {"HTTPS_PROXY", "c:1"},
                               {"HTTP_PROXY", "a:1"}}, "e", "e"},
      {"ALL_PROXY before all_proxy", {{"ALL_PROXY", "e:1"}, {"all_proxy", "f:1"}}, "e", "e"},
      {"all_proxy when ALL_PROXY does not count",
       {{"ALL_PROXY", "socks5://e:1"}, {"all_proxy", "f:1"}, {"HTTPS_PROXY", "c:1"}}, "f", "f"},
      {"socks5 passes to the next spelling",
       {{"HTTPS_PROXY", "socks5://c:1080"}, {"https_proxy", "d:1"}}, nullptr, "d"},
      {"socks5 with nothing after it", {{"HTTPS_PROXY", "socks5://c:1080"}}, nullptr, nullptr},
      {"blank passes to the next spelling", {{"HTTP_PROXY", " "}, {"http_proxy", "b:1"}}, "b",
       nullptr},
      {"ALL_PROXY that does not count keeps the entries",
       {{"ALL_PROXY", ""}, {"all_proxy", "ftp://f"}, {"HTTPS_PROXY", "c:1"}}, nullptr, "c"},
      {"CGI: HTTP_PROXY and http_proxy ignored",
       {{"REQUEST_METHOD", "GET"}, {"HTTP_PROXY", "a:1"}, {"http_proxy", "b:1"},
        {"HTTPS_PROXY", "c:1"}}, nullptr, "c"},
      {"CGI, even with REQUEST_METHOD empty", {{"REQUEST_METHOD", ""}, {"HTTP_PROXY", "a:1"}},
       nullptr, nullptr},
      {"CGI: ALL_PROXY still applies", {{"REQUEST_METHOD", "GET"}, {"ALL_PROXY", "e:1"}}, "e",
       "e"},
  };
  // clang-format on
  for (const table_case& c : cases) {
    SCOPED_TRACE(c.what);
    const proxy_table table = build_proxy_table(fake_env(c.env));
    ASSERT_EQ(table.http.has_value(), c.http_host != nullptr);
    if (table.http) {
      EXPECT_EQ(table.http->host, c.http_host);
    }
    ASSERT_EQ(table.https.has_value(), c.https_host != nullptr);
    if (table.https) {
      EXPECT_EQ(table.https->host, c.https_host);
    }
  }
}

}  // namespace
}  // namespace authorsift
