// What the conformance data does not reach: the record's own fields, raw
// bytes that are not UTF-8, percent_decode, and inputs large enough to show
// the parser staying sound.
#include <gtest/gtest.h>

#include <string>

#include "url/url.h"

namespace {

url::url_record must_parse(std::string_view input, const url::url_record* base = nullptr) {
  auto result = url::parse(input, base);
  EXPECT_TRUE(result.has_value()) << "failed to parse <" << input
                                  << ">: " << (result ? "" : url::describe(result.error()));
  return result ? std::move(*result) : url::url_record{};
}

TEST(url_record, fields_beside_the_getters) {
  const auto u = must_parse("HTTPS://user:pw@Example.COM:8443/a/b?q=1#frag");
  EXPECT_EQ(u.scheme(), "https");
  EXPECT_TRUE(u.is_special());
  EXPECT_EQ(u.kind_of_host(), url::host_kind::domain);
  EXPECT_EQ(u.port_number(), 8443);
  EXPECT_EQ(u.effective_port(), 8443);
  EXPECT_EQ(u.query(), "q=1");
  EXPECT_EQ(u.fragment(), "frag");
  EXPECT_FALSE(u.has_opaque_path());
  EXPECT_EQ(u.href_without_fragment(), "https://user:pw@example.com:8443/a/b?q=1");
  EXPECT_EQ(u.origin(), "https://example.com:8443");

  // The default port is dropped from the record but still used to connect.
  const auto d = must_parse("http://example.com:80/");
  EXPECT_EQ(d.port_number(), std::nullopt);
  EXPECT_EQ(d.effective_port(), 80);
  EXPECT_EQ(d.host(), "example.com");

  // An empty query or fragment is present yet reads as "" through the getters.
  const auto e = must_parse("https://example.com/?#");
  EXPECT_EQ(e.query(), "");
  EXPECT_EQ(e.fragment(), "");
  EXPECT_EQ(e.search(), "");
  EXPECT_EQ(e.hash(), "");
  EXPECT_EQ(e.href(), "https://example.com/?#");
  EXPECT_EQ(e.href_without_fragment(), "https://example.com/?");

  const auto o = must_parse("mailto:someone@example.com");
  EXPECT_TRUE(o.has_opaque_path());
  EXPECT_FALSE(o.is_special());
  EXPECT_EQ(o.kind_of_host(), url::host_kind::none);
  EXPECT_EQ(o.effective_port(), std::nullopt);
  EXPECT_EQ(o.query(), std::nullopt);
}

TEST(url_record, host_kinds) {
  const struct {
    const char* input;
    url::host_kind kind;
    const char* hostname;
  } cases[] = {
      {"http://192.168.0.1/", url::host_kind::ipv4, "192.168.0.1"},
      {"http://0xC0.0250.1/", url::host_kind::ipv4, "192.168.0.1"},
      {"http://[2001:DB8:0:0:1:0:0:1]/", url::host_kind::ipv6, "[2001:db8::1:0:0:1]"},
      {"sc://opaque%20host/", url::host_kind::opaque, "opaque%20host"},
      {"sc:///path", url::host_kind::empty, ""},
      {"file:///etc/hosts", url::host_kind::empty, ""},
      {"file://localhost/etc/hosts", url::host_kind::empty, ""},
      {"https://xn--bcher-kva.example/", url::host_kind::domain, "xn--bcher-kva.example"},
  };
  for (const auto& c : cases) {
    const auto u = must_parse(c.input);
    EXPECT_EQ(u.kind_of_host(), c.kind) << c.input;
    EXPECT_EQ(u.hostname(), c.hostname) << c.input;
  }
}

// Bytes that are not UTF-8 are read as U+FFFD per maximal subpart, the way
// the Encoding Standard's UTF-8 decoder reads them, before anything else.
TEST(url_parse, ill_formed_utf8_becomes_replacement_characters) {
  constexpr const char* fffd = "%EF%BF%BD";
  auto times = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += fffd;
    return s;
  };
  const struct {
    std::string bytes;
    std::string path;
  } cases[] = {
      {"\xF0\x9F\x98", times(1)},          // truncated four-byte sequence: one subpart
      {"\xC0\x80", times(2)},              // overlong lead byte, then a lone continuation
      {"\xED\xA0\x80", times(3)},          // a surrogate: ED takes only 80..9F next
      {"\xF4\x90\x80\x80", times(4)},      // above U+10FFFF
      {"\xE2\x82x", times(1) + "x"},       // cut short by an ASCII byte, which stays
      {"\xC3\t\xA9", times(2)},            // tab removal comes after decoding
      {"\xFF\xFE", times(2)},         {"\xC3\xA9", "%C3%A9"},  // well-formed stays as it is
  };
  for (const auto& c : cases) {
    const auto u = must_parse("https://example.com/" + c.bytes);
    EXPECT_EQ(u.pathname(), "/" + c.path) << "input bytes " << testing::PrintToString(c.bytes);
  }
  // In a host, a replacement character is not a valid domain code point.
  EXPECT_FALSE(url::parse("https://exa\xFFmple.com/"));
  EXPECT_FALSE(url::parse("https://exa%FFmple.com/"));
}

TEST(url_parse, failures_name_their_validation_error) {
  using url::validation_error;
  const std::pair<const char*, validation_error> cases[] = {
      {"https://exa mple.com/", validation_error::domain_invalid_code_point},
      {"relative/path", validation_error::missing_scheme_non_relative_url},  // no base
      {"http://example.com:65536/", validation_error::port_out_of_range},
      {"http://example.com:99999999999999999999999/", validation_error::port_out_of_range},
      {"http://[::1/", validation_error::ipv6_unclosed},
      {"https://", validation_error::host_missing},
  };
  for (const auto& [input, expected] : cases) {
    const auto r = url::parse(input);
    ASSERT_FALSE(r) << input;
    EXPECT_EQ(r.error(), expected) << input << ": " << url::describe(r.error());
  }
  EXPECT_EQ(url::describe(validation_error::ipv4_in_ipv6_too_few_parts),
            "IPv4-in-IPv6-too-few-parts");
  EXPECT_EQ(must_parse("http://example.com:0000000000000000000000080/").port(), "");
}

// NUL and other C0 controls are neither delimiters nor plain text: each
// component encodes them or, in a host, refuses them.
TEST(url_parse, controls_inside_components) {
  using namespace std::string_literals;
  EXPECT_FALSE(url::parse("http://a\0b/"s));
  EXPECT_FALSE(url::parse("sc://a\0b/"s));
  // The fragment's NUL is not last: trailing controls are trimmed.
  const auto u = must_parse("http://u\0\x1f:p\0@h/p\0?q\0#f\0g"s);
  EXPECT_EQ(u.username(), "u%00%1F");
  EXPECT_EQ(u.password(), "p%00");
  EXPECT_EQ(u.pathname(), "/p%00");
  EXPECT_EQ(u.search(), "?q%00");
  EXPECT_EQ(u.hash(), "#f%00g");
  EXPECT_EQ(must_parse("sc:a\0b\x7f"s).pathname(), "a%00b%7F");
}

TEST(url_parse, redirect_targets_resolve_against_the_current_address) {
  const auto base = must_parse("https://github.com/QORB/Ember-net/issues/2000");
  const struct {
    const char* location;
    const char* href;
  } cases[] = {
      {"/login?return_to=%2Fissues", "https://github.com/login?return_to=%2Fissues"},
      {"2001", "https://github.com/QORB/Ember-net/issues/2001"},
      {"//example.org/x", "https://example.org/x"},
      {"http://github.com:80/", "http://github.com/"},
      {"?page=2", "https://github.com/QORB/Ember-net/issues/2000?page=2"},
      {"", "https://github.com/QORB/Ember-net/issues/2000"},
  };
  for (const auto& c : cases) EXPECT_EQ(must_parse(c.location, &base).href(), c.href) << c.location;
}

TEST(percent_decode, decodes_only_complete_escapes) {
  const struct {
    const char* in;
    std::string out;
  } cases[] = {
      {"", ""},
      {"user%40example.com", "user@example.com"},
      {"p%3Aw%2f", "p:w/"},
      {"%", "%"},
      {"%4", "%4"},
      {"100%", "100%"},
      {"%zz%41", "%zzA"},
      {"%%41", "%A"},
      {"%E2%82%AC", "\xE2\x82\xAC"},
      {"%00x", std::string("\0x", 2)},
      {"%FF", "\xFF"},
  };
  for (const auto& c : cases) EXPECT_EQ(url::percent_decode(c.in), c.out) << c.in;
}

// Large adversarial inputs: each parses, and each component comes out the
// size the input implies (a quadratic slip shows in the benchmark instead).
TEST(url_parse, a_domain_whose_ascii_form_outgrows_the_first_guess) {
  // Each label "\xC3\xA9" (two bytes) becomes "xn--9ca" (seven): eight of
  // them outgrow the room first offered to ICU, which then says how much.
  std::string domain, ascii;
  for (int i = 0; i < 8; ++i) {
    domain += std::string(i ? "." : "") + "\xC3\xA9";
    ascii += std::string(i ? "." : "") + "xn--9ca";
  }
  EXPECT_EQ(must_parse("https://" + domain + "/").hostname(), ascii);
}

TEST(url_parse, large_inputs) {
  const std::size_t n = 1 << 20;
  const auto path = must_parse("https://example.com/" + std::string(n, 'a'));
  EXPECT_EQ(path.pathname().size(), n + 1);

  const auto dots =
      must_parse("https://example.com" + std::string(n / 2, '/') + std::string(n / 2, '.'));
  EXPECT_LE(dots.pathname().size(), n);

  // Every '@' after the first is kept in the user name as "%40".
  const auto ats = must_parse("https://" + std::string(n, '@') + "example.com/");
  EXPECT_EQ(ats.username().size(), (n - 1) * 3);

  std::string query = "https://example.com/?";
  for (std::size_t i = 0; i < n / 4; ++i) query += "a=<>";
  EXPECT_EQ(must_parse(query).search().size(), 1 + (n / 4) * 8);

  EXPECT_FALSE(url::parse("https://" + std::string(n, '1') + "/"));  // IPv4 out of range
  EXPECT_TRUE(url::parse("https://" + std::string(n, 'x') + ".example/"));  // long domain, ASCII
  // A long domain through UTS #46: many labels, none checked for DNS length.
  std::string label;
  for (int i = 0; i < 50; ++i) label += "\xC3\xBC";
  std::string idn = "https://";
  while (idn.size() < n) idn += label + ".";
  const auto long_idn = url::parse(idn + "example/");
  ASSERT_TRUE(long_idn);
  const std::string one_label = must_parse("https://" + label + "/").hostname();
  EXPECT_TRUE(one_label.starts_with("xn--"));
  EXPECT_TRUE(long_idn->hostname().starts_with(one_label + "." + one_label + "."));
  // One label past what ICU's Punycode encoder accepts fails cleanly.
  std::string huge_label = "https://";
  for (std::size_t i = 0; i < n / 8; ++i) huge_label += "\xC3\xBC";
  EXPECT_FALSE(url::parse(huge_label + ".example/"));
}

}  // namespace
