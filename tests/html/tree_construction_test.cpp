// html5lib tree-construction conformance: every case of every .dat file,
// one test per file, with the scripting flag the case asks for (both when it
// names none), compared line for line with the expected dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "html/html.h"
#include "html_input.h"

namespace {

namespace fs = std::filesystem;

const fs::path data_dir =
    fs::path(AUTHORSIFT_TESTDATA_DIR) / "html5lib-tests" / "tree-construction";

struct tree_case {
  std::string id;  // file:index, for messages
  std::string data;
  std::string fragment_context;  // empty: document
  bool has_fragment = false;
  int script = -1;  // -1 both, 0 off, 1 on
  std::string expected;
};

// Reads in binary mode so no newline translation changes the bytes; cases compare #data and dumps
// byte for byte.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Splits a .dat file into cases. A case starts at a "#data" line at the
// start of the file or after an empty line.
std::vector<tree_case> read_cases(const fs::path& file, const std::string& name) {
  std::string text = read_file(file);
  std::vector<std::size_t> starts;
  // A file that opens with a case has no blank line before it, so the loop below would miss it.
  if (text.starts_with("#data\n")) starts.push_back(0);
  for (std::size_t at = text.find("\n\n#data\n"); at != std::string::npos;
       at = text.find("\n\n#data\n", at + 1)) {
    // at points to the first of the two newlines, so at + 2 is the '#' of "#data".
    starts.push_back(at + 2);
  }
  std::vector<tree_case> cases;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    // Each chunk runs to the next case's start, so it carries that blank line; the expected dump
    // is trimmed below.
    std::size_t end = i + 1 < starts.size() ? starts[i + 1] : text.size();
    std::string chunk = text.substr(starts[i], end - starts[i]);
    tree_case c;
    c.id = name + ":" + std::to_string(i + 1);
    std::size_t data_begin = 6;  // after "#data\n"
    // Searching from index 5 lets an empty #data match: in "#data\n#errors\n" the match is at 5,
    // which is below data_begin, so data is empty.
    std::size_t errors = chunk.find("\n#errors\n", data_begin - 1);
    // A chunk without #errors or #document is dropped, but ids still count it, so ids keep the
    // file's numbering.
    if (errors == std::string::npos) continue;
    c.data = errors >= data_begin ? chunk.substr(data_begin, errors - data_begin) : std::string();
    std::size_t doc = chunk.find("\n#document\n", errors);
    if (doc == std::string::npos) continue;
    // Headers between #errors and #document.
    std::string middle = chunk.substr(errors + 1, doc - errors);
    std::istringstream lines(middle);
    std::string line, previous;
    while (std::getline(lines, line)) {
      // The line after "#document-fragment" is the context, for example "svg path" or "td".
      if (previous == "#document-fragment") {
        c.has_fragment = true;
        c.fragment_context = line;
      }
      if (line == "#script-off") c.script = 0;
      if (line == "#script-on") c.script = 1;
      previous = line;
    }
    // 11 is the length of "\n#document\n", so the dump starts at its first "| " line.
    c.expected = chunk.substr(doc + 11);
    while (!c.expected.empty() && c.expected.back() == '\n') c.expected.pop_back();
    c.expected.push_back('\n');
    cases.push_back(std::move(c));
  }
  return cases;
}

// Document cases parse the whole text; fragment cases parse with the context's local name and
// namespace as read from the header.
std::string run_case(const tree_case& c, bool scripting) {
  html::parse_options options;
  options.scripting = scripting;
  if (!c.has_fragment) {
    auto doc = html::parse_document(c.data, options);
    // A failed parse yields a marker text, so the mismatch shows up in the failure output.
    return doc ? html::debug_dump(*doc) : "parse failed\n";
  }
  const tools::fragment_context context = tools::read_fragment_context(c.fragment_context);
  auto doc = html::parse_fragment(c.data, context.local_name, context.ns, options);
  return doc ? html::debug_dump(*doc) : "parse failed\n";
}

// Cases this parser does not pass, by file and #data, each with its reason.
// A case that starts passing fails the test, so the list stays true.
struct known_failure {
  std::string_view file;
  std::string_view data;
  bool scripting;
  std::string_view reason;
};
constexpr std::string_view needs_scripts = "needs script execution (document.write)";
const known_failure known_failures[] = {
    // scripted/: these cases expect <script> to run; this parser never runs scripts.
    {"scripted/adoption01.dat",
     R"(<p><b id="A"><script>document.getElementById("A").id = "B"</script></p>TEXT</b>)", true,
     needs_scripts},
    {"scripted/ark.dat",
     R"(<p><font size=4><font size=4><font size=4><script>document.getElementsByTagName("font")[2].setAttribute("size", "5");</script><font size=4><p>X)",
     true, needs_scripts},
    {"scripted/webkit01.dat", R"(1<script>document.write("2")</script>3)", true, needs_scripts},
    {"scripted/webkit01.dat",
     R"(1<script>document.write("<script>document.write('2')</scr"+ "ipt><script>document.write('3')</scr" + "ipt>")</script>4)",
     true, needs_scripts},
};

// Matches by exact file, #data and scripting flag, so one input can be listed for one flag only.
const known_failure* known_failure_of(std::string_view file, const tree_case& c, bool scripting) {
  for (const known_failure& k : known_failures) {
    if (k.file == file && k.data == c.data && k.scripting == scripting) return &k;
  }
  return nullptr;
}

// The .dat files, relative to the data folder, sorted; empty when the data
// is missing (tree_construction_data.present then fails).
std::vector<std::string> dat_files() {
  std::vector<std::string> files;
  std::error_code ec;
  // The error_code overload returns an empty list instead of throwing when the data is absent.
  if (!fs::is_directory(data_dir, ec)) return files;
  for (const auto& e : fs::recursive_directory_iterator(data_dir)) {
    if (e.is_regular_file() && e.path().extension() == ".dat") {
      // generic_string uses '/' separators so names compare equal to entries such as
      // "scripted/webkit01.dat".
      files.push_back(fs::relative(e.path(), data_dir).generic_string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(tree_construction_data, present) {
  ASSERT_TRUE(fs::is_directory(data_dir)) << "html5lib tree-construction data missing: " << data_dir
                                          << " (tests/data/README.md says what belongs there)";
  std::size_t cases = 0;
  for (const std::string& file : dat_files()) cases += read_cases(data_dir / file, file).size();
  // A floor on the case count catches a truncated data set or a splitter that misreads the format.
  EXPECT_GT(cases, 1700u);
  // Each listed failure must still name a real case, so an entry whose #data no longer exists is
  // caught.
  for (const known_failure& k : known_failures) {
    const auto in_file = read_cases(data_dir / k.file, std::string(k.file));
    EXPECT_TRUE(std::any_of(in_file.begin(), in_file.end(),
                            [&](const tree_case& c) { return c.data == k.data; }))
        << "known failure in " << k.file << " (" << k.reason << ") names no case: " << k.data;
  }
}

class tree_construction : public ::testing::TestWithParam<std::string> {};

TEST_P(tree_construction, every_case_with_its_scripting_flag) {
  const std::string& file = GetParam();
  const std::vector<tree_case> cases = read_cases(data_dir / file, file);
  ASSERT_FALSE(cases.empty()) << "no cases in " << file;
  std::size_t runs = 0, passed = 0, known = 0;
  for (const tree_case& c : cases) {
    for (int scripting = 0; scripting <= 1; ++scripting) {
      // A case with #script-on or #script-off runs once; one naming neither runs with both flags.
      if (c.script != -1 && c.script != scripting) continue;
      ++runs;
      const std::string run_id = c.id + (scripting ? " script-on" : " script-off");
      const std::string actual = run_case(c, scripting == 1);
      const known_failure* listed = known_failure_of(file, c, scripting == 1);
      // A listed case that passes is reported, so the list cannot keep stale entries.
      if (actual == c.expected) {
        ++passed;
        EXPECT_EQ(listed, nullptr)
            << run_id << " passes now but is listed as a known failure: remove it from the list";
      } else if (listed) {
        ++known;
      } else {
        ADD_FAILURE() << run_id << "\n#data\n"
                      << c.data << "\n#context " << c.fragment_context << "\n--- expected\n"
                      << c.expected << "--- actual\n"
                      << actual;
      }
    }
  }
  // Per-file pass counts printed for the log; they do not affect the outcome.
  std::printf("[ tree-construction ] %s: %zu/%zu runs pass, %zu known failures\n", file.c_str(),
              passed, runs, known);
}

// Test names drop the extension and turn each non-alphanumeric byte into '_', so
// "scripted/webkit01.dat" becomes "scripted_webkit01", a name gtest accepts.
INSTANTIATE_TEST_SUITE_P(html5lib, tree_construction, ::testing::ValuesIn(dat_files()),
                         [](const ::testing::TestParamInfo<std::string>& param_info) {
                           std::string name =
                               param_info.param.substr(0, param_info.param.rfind('.'));
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });
// With no data, dat_files is empty and nothing is instantiated; this keeps gtest from flagging
// that, leaving tree_construction_data.present to report the missing data.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(tree_construction);

}  // namespace
