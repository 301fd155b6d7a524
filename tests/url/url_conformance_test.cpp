// The URL Standard's own test data (web-platform-tests url/resources):
// urltestdata.json for the parser and getters, toascii.json for domain to
// ASCII. percent-encoding.json is not read: the stored copy is not valid
// JSON (a comma is missing after its second comment), and what it covers
// beyond UTF-8, other encodings of the query, does not apply here.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "json_reader.h"
#include "url/url.h"

namespace {

using test_json::json_value;

const std::string data_dir = std::string(AUTHORSIFT_TESTDATA_DIR) + "/url";

// Cases that cannot pass here, keyed by input then base ("" for none),
// with the reason. Each must still fail: one that passes has to leave the list.
const std::map<std::pair<std::string, std::string>, std::string> known_url_failures = {};
const std::map<std::string, std::string> known_toascii_failures = {
    {"1.\u064A",
     "ICU 72 applies RFC 5893's first Bidi rule to every label of a domain with an RTL label, so the "
     "all-digit label \"1\" fails CheckBidi; the data follows a later UTS #46 that accepts it"},
};

json_value load(const std::string& name) {
  const std::string path = data_dir + "/" + name;
  const auto text = test_json::read_file(path);
  if (!text) {
    ADD_FAILURE() << "conformance data missing: cannot read " << path
                  << " (tests/data/README.md says what belongs there)";
    return {};
  }
  auto parsed = test_json::parse_json(*text);
  if (!parsed) {
    ADD_FAILURE() << path << ": invalid JSON: " << parsed.error();
    return {};
  }
  return std::move(*parsed);
}

std::string printable(const std::string& s) {
  std::ostringstream out;
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7F) {
      static constexpr char hex[] = "0123456789abcdef";
      out << "\\x" << hex[c >> 4] << hex[c & 0xF];
    } else {
      out << c;
    }
  }
  return out.str();
}

// Compares every component the entry names; returns the mismatches.
std::string compare_components(const url::url_record& u, const json_value& entry) {
  const std::pair<const char*, std::string> got[] = {
      {"href", u.href()},
      {"origin", u.origin()},
      {"protocol", u.protocol()},
      {"username", std::string(u.username())},
      {"password", std::string(u.password())},
      {"host", u.host()},
      {"hostname", u.hostname()},
      {"port", u.port()},
      {"pathname", u.pathname()},
      {"search", u.search()},
      {"hash", u.hash()},
  };
  std::string mismatches;
  for (const auto& [name, value] : got) {
    const json_value* want = entry.find(name);
    if (want == nullptr) continue;
    if (value != want->string)
      mismatches += std::string(" ") + name + ": got \"" + printable(value) + "\" want \"" +
                    printable(want->string) + "\";";
  }
  return mismatches;
}

// Runs one urltestdata entry; returns "" when it passes, else what differed.
std::string run_url_entry(const json_value& entry) {
  const std::string& input = entry.find("input")->string;
  std::optional<url::url_record> base;
  const json_value* base_value = entry.find("base");
  if (base_value != nullptr && !base_value->is_null()) {
    auto parsed_base = url::parse(base_value->string);
    if (!parsed_base) return " base does not parse";
    base = std::move(*parsed_base);
  }
  const auto result = url::parse(input, base ? &*base : nullptr);
  const json_value* failure = entry.find("failure");
  if (failure != nullptr && failure->boolean) {
    if (result) return " parsed as \"" + printable(result->href()) + "\", want failure";
    // "relativeTo": the input does parse against some base without an
    // opaque path ("non-opaque-path-base"), or also against one with an
    // opaque path ("any-base").
    if (const json_value* relative_to = entry.find("relativeTo")) {
      auto parses_against_one_of = [&](std::initializer_list<const char*> bases) {
        for (const char* b : bases) {
          const auto parsed_base = url::parse(b);
          if (parsed_base && url::parse(input, &*parsed_base)) return true;
        }
        return false;
      };
      if (!parses_against_one_of({"http://example.org/foo/bar", "https://example.org/foo/bar",
                                  "sc://example.org/foo/bar", "file:///foo/bar"}))
        return " fails against every base without an opaque path";
      if (relative_to->string == "any-base" && !parses_against_one_of({"sc:opaque", "about:blank"}))
        return " fails against bases with an opaque path";
    }
    return {};
  }
  if (!result)
    return " failed (" + std::string(url::describe(result.error())) + "), want \"" +
           printable(entry.find("href")->string) + "\"";
  return compare_components(*result, entry);
}

TEST(url_conformance, data_folder_present) {
  ASSERT_TRUE(std::filesystem::is_directory(data_dir))
      << "conformance data folder missing: " << data_dir
      << " (tests/data/README.md says what belongs there)";
}

TEST(url_conformance, urltestdata) {
  const json_value data = load("urltestdata.json");
  ASSERT_TRUE(data.type == json_value::kind::array) << "urltestdata.json did not load as an array";
  std::size_t cases = 0;
  std::size_t passed = 0;
  std::set<std::pair<std::string, std::string>> seen_known;
  for (const json_value& entry : data.array) {
    if (entry.type == json_value::kind::string) continue;  // a comment
    ++cases;
    const std::string& input = entry.find("input")->string;
    const json_value* base_value = entry.find("base");
    const std::string base =
        base_value != nullptr && !base_value->is_null() ? base_value->string : "";
    const std::string mismatch = run_url_entry(entry);
    const auto known = known_url_failures.find({input, base});
    if (known != known_url_failures.end()) {
      seen_known.insert(known->first);
      EXPECT_FALSE(mismatch.empty()) << "known failure now passes, take it off the list: <"
                                     << printable(input) << "> against <" << base << ">";
      continue;
    }
    if (mismatch.empty())
      ++passed;
    else
      ADD_FAILURE() << "<" << printable(input) << "> against <" << base << ">:" << mismatch;
  }
  EXPECT_EQ(seen_known.size(), known_url_failures.size())
      << "a known failure is no longer in the data";
  EXPECT_EQ(cases, 866u) << "urltestdata.json changed: recount";
  std::cout << "urltestdata.json: " << passed << " of " << cases << " passed, " << seen_known.size()
            << " known failures\n";
}

TEST(url_conformance, toascii) {
  const json_value data = load("toascii.json");
  ASSERT_TRUE(data.type == json_value::kind::array) << "toascii.json did not load as an array";
  std::size_t cases = 0;
  std::size_t passed = 0;
  std::size_t known_seen = 0;
  for (const json_value& entry : data.array) {
    if (entry.type == json_value::kind::string) continue;
    ++cases;
    const std::string& input = entry.find("input")->string;
    const json_value& output = *entry.find("output");
    // As the standard's own harness does: the domain as the host of an
    // https URL, so the whole host parser runs.
    const auto result = url::parse("https://" + input + "/x");
    std::string mismatch;
    if (output.is_null()) {
      if (result) mismatch = " parsed as \"" + printable(result->host()) + "\", want failure";
    } else if (!result) {
      mismatch = " failed (" + std::string(url::describe(result.error())) + "), want \"" +
                 output.string + "\"";
    } else if (result->host() != output.string || result->hostname() != output.string ||
               result->pathname() != "/x") {
      mismatch = " host \"" + printable(result->host()) + "\" want \"" + output.string + "\"";
    }
    const auto known = known_toascii_failures.find(input);
    if (known != known_toascii_failures.end()) {
      ++known_seen;
      EXPECT_FALSE(mismatch.empty())
          << "known failure now passes, take it off the list: " << printable(input);
      continue;
    }
    if (mismatch.empty())
      ++passed;
    else
      ADD_FAILURE() << "toascii <" << printable(input) << ">:" << mismatch;
  }
  EXPECT_EQ(known_seen, known_toascii_failures.size())
      << "a known failure is no longer in the data";
  std::cout << "toascii.json: " << passed << " of " << cases << " passed, " << known_seen
            << " known failures\n";
}

}  // namespace
