/*
 * Checks authorsift::find_watched_links and judge_page against HTML built around one link
 * structure. render turns a structure, whose fields each case changes from a default that matches,
 * into nested div, h3, strong and a markup. match_count runs the finder, requires every entry it
 * returns to be "ZEVO" and gives their number. recording_writer keeps the numbers judge_page
 * writes and can be set to fail, so both written findings and write errors are checked. One test
 * runs the benchmark kit's page generator through python3 and compares the finder with the
 * expected list; the last pins the words describe gives each judgement error.
 */
#include "watched_name_match/watched_name_match.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The six levels the selector walks, with the link's content and what may
// stand around the pieces put in by each case.
struct structure {
  std::string link = "ZEVO";
  // Markup placed after the strong tag opens. The cases show that text and comments here keep the
  // match, but an element such as "<i></i>" loses it.
  std::string before_link = "";  // inside strong, before the a
  // The default puts exactly two elements before the h3. The cases show that one or three lose the
  // match, while text and comments around them do not.
  std::string before_h3 = "<p></p><p></p>";  // inside the second div, before the h3
  std::string between_strong_and_a_open = "";  // e.g. "<span>"
  std::string between_strong_and_a_close = "";
  std::string wrap_open = "";  // around the whole structure
  std::string wrap_close = "";
};

// Every field is pasted in raw, so a case can add unbalanced tags, as between_strong_and_a_open
// and _close do with "<span>" and "</span>".
std::string render(const structure& s) {
  return s.wrap_open + "<div><div>" + s.before_h3 + "<h3><div><strong>" + s.before_link +
         s.between_strong_and_a_open + "<a href=\"/ZEVO\">" + s.link + "</a>" +
         s.between_strong_and_a_close + "</strong></div></h3></div></div>" + s.wrap_close;
}

std::size_t match_count(const std::string& page) {
  auto found = authorsift::find_watched_links(page);
  // gtest evaluates the streamed message only when the check fails, so describe(found.error())
  // runs only when found holds an error.
  EXPECT_TRUE(found) << authorsift::describe(found.error());
  if (!found) return 0;
  // A returned entry that is not exactly the name fails the test here, even when the count below
  // is right.
  for (const std::string& entry : *found) EXPECT_EQ(entry, "ZEVO");
  return found->size();
}

TEST(find_watched_links, the_link_counts_only_when_its_inner_html_is_exactly_the_name) {
  struct {
    const char* name;
    std::string page;
    std::size_t matches;
  } cases[] = {
      {"exact", render({}), 1},
      {"in a full document",
       "<!DOCTYPE html><html><head><title>t</title></head><body>" + render({}) + "</body></html>",
       1},
      {"other letter case", render({.link = "Zevo"}), 0},
      {"leading space", render({.link = " ZEVO"}), 0},
      {"trailing newline", render({.link = "ZEVO\n"}), 0},
      {"no-break space after", render({.link = "ZEVO&nbsp;"}), 0},
      {"wrapped in b", render({.link = "<b>ZEVO</b>"}), 0},
      {"split by a comment", render({.link = "ZE<!-- -->VO"}), 0},
      {"numeric character references", render({.link = "&#90;E&#x56;O"}), 1},
      {"named character reference is not the name", render({.link = "ZEVO&amp;"}), 0},
      {"text and a comment before the link", render({.before_link = "by <!--x--> "}), 1},
      {"an element before the link", render({.before_link = "<i></i>"}), 0},
      {"h3 after two elements, text and comments between",
       render({.before_h3 = "x<p></p><!--c--> y <span></span>\n"}), 1},
      {"h3 after one element", render({.before_h3 = "<p></p>"}), 0},
      {"h3 after three elements", render({.before_h3 = "<p></p><p></p><p></p>"}), 0},
      {"upper-case tags",
       "<DIV><Div><P></P><P></P><H3><DIV><STRONG><A HREF=x>ZEVO</A></STRONG></DIV></H3></Div></DIV>",
       1},
      {"deep inside other markup",
       render(
           {.wrap_open = "<section><p></p><main>text<!--c-->", .wrap_close = "</main></section>"}),
       1},
      {"an element between strong and a",
       render({.between_strong_and_a_open = "<span>", .between_strong_and_a_close = "</span>"}), 0},
      {"noscript in the body is raw text", "<body><noscript>" + render({}) + "</noscript>", 0},
      {"noscript in the head is raw text", "<head><noscript>" + render({}) + "</noscript></head>",
       0},
      {"inside template contents", "<template>" + render({}) + "</template>", 1},
      {"crossing the template boundary",
       "<div><div><p></p><p></p><h3><template><div><strong><a>ZEVO</a></strong></div></template></h3></div></div>",
       0},
      {"leading U+FEFF", "\xEF\xBB\xBF" + render({}), 1},
      {"empty page", "", 0},
  };
  // The case name is streamed with each failure, so a wrong count says which page caused it.
  for (const auto& c : cases) EXPECT_EQ(match_count(c.page), c.matches) << c.name;
}

struct recording_writer final : authorsift::finding_writer {
  std::vector<std::int32_t> lines;
  bool fail = false;
  std::expected<void, std::string> write_finding_line(std::int32_t n) override {
    // The error text must come back from judge_page, since the test looks for "No space left on
    // device" in it.
    if (fail) return std::unexpected("failed to write to standard output: No space left on device");
    lines.push_back(n);
    return {};
  }
};

TEST(judge_page, two_matching_links_give_one_finding_line) {
  // Each structure's outer div must be a first element child.
  const std::string page =
      "<body><section>" + render({}) + "</section><section>" + render({}) + "</section></body>";
  // Both copies match, so this proves the single line written below is one finding per page, not
  // one per link.
  EXPECT_EQ(match_count(page), 2u);
  recording_writer writer;
  ASSERT_TRUE(authorsift::judge_page(2417, page, writer));
  // The page number passed to judge_page is the value written, once.
  EXPECT_EQ(writer.lines, std::vector<std::int32_t>{2417});
}

TEST(judge_page, no_match_writes_nothing_and_a_failed_write_is_an_error) {
  recording_writer writer;
  // Lower-case "zevo" does not match, so judge_page succeeds and writes no line at all.
  ASSERT_TRUE(authorsift::judge_page(2000, render({.link = "zevo"}), writer));
  EXPECT_TRUE(writer.lines.empty());

  writer.fail = true;
  // This page matches, so judge_page has to write, and the failing writer turns that into an
  // error.
  auto judged = authorsift::judge_page(2001, render({}), writer);
  ASSERT_FALSE(judged);
  EXPECT_NE(judged.error().find("No space left on device"), std::string::npos);
}

// Realistic pages from the benchmark kit's generator (page n depends only on
// its seed and n; of 2078..2080 only 2079 matches): the expected list it
// writes says which pages match.
TEST(find_watched_links, realistic_generated_pages) {
  // The kit's directory comes from the build as a macro.
  const std::filesystem::path kit = AUTHORSIFT_BENCH_KIT_DIR;
  ASSERT_TRUE(std::filesystem::exists(kit / "issue_pages.py"))
      << "missing " << kit / "issue_pages.py";
  // The process id keeps two runs at the same time from sharing one output directory.
  const auto dir =
      std::filesystem::temp_directory_path() / ("watched-corpus-" + std::to_string(::getpid()));
  const std::string command = "python3 '" + (kit / "issue_pages.py").string() +
                              "' --first 2078 --count 3 '" + dir.string() + "' > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  std::ifstream expected_file(dir / "expected.txt");
  std::stringstream expected;
  expected << expected_file.rdbuf();
  int matching = 0, other = 0;
  for (int n = 2078; n < 2081; ++n) {
    std::ifstream file(dir / (std::to_string(n) + ".html"), std::ios::binary);
    std::stringstream page;
    page << file.rdbuf();
    const bool listed =
        expected.str().find("/issues/" + std::to_string(n) + "\n") != std::string::npos;
    EXPECT_EQ(match_count(page.str()) > 0, listed) << "issue " << n;
    (listed ? matching : other)++;
  }
  // Both counts must be nonzero, so the run covers at least one matching page and one that does
  // not match.
  EXPECT_GT(matching, 0);
  EXPECT_GT(other, 0);
  std::filesystem::remove_all(dir);
}

// The words each judgement error is shown with in the scan abort.
TEST(judgement_error, described_in_words) {
  using kind = authorsift::judgement_error_kind;
  // An out-of-memory error carries no size or offset and is shown by its words alone.
  EXPECT_EQ(authorsift::describe({kind::out_of_memory}), "out of memory");
  // The size is printed in full before the HTML parser's own words for input that is too large.
  EXPECT_EQ(authorsift::describe({kind::page_text_too_long, 4294967296u}),
            "page text of 4294967296 bytes: " +
                std::string(html::describe(html::parse_error::input_too_large)));
  // The selector's offset and the parser's syntax error are both part of the words shown.
  EXPECT_EQ(authorsift::describe({kind::selector_does_not_parse,
                                  0,
                                  {selectors::syntax_error::unsupported_pseudo_class, 2}}),
            "selector does not parse at offset 2: unsupported pseudo-class");
}

}  // namespace
