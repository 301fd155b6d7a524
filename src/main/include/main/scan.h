// The issue scan: the walk over the issue numbers, the closing line and the
// scan abort, driven through two narrow steps so tests can run the real walk
// with fakes.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <source_location>
#include <span>
#include <string>
#include <string_view>

#include "main/standard_output.h"

namespace authorsift {

constexpr std::int32_t first_issue_number = 2000;
constexpr std::int32_t end_issue_number = 2956;  // exclusive: 2955 is the last
constexpr std::string_view site_host = "github.com";
// "https://" + site_host + the repository's issues path, up to the slash
// before the number.
constexpr std::string_view issue_page_address_prefix = "https://github.com/QORB/Ember-net/issues/";
static_assert(issue_page_address_prefix.substr(8, site_host.size()) == site_host);

// The prefix followed by n in decimal: no sign, leading zeros or grouping.
std::string issue_page_address(std::int32_t issue_number);

// The same written into `room`, which fits any issue number; the address is
// the returned view of it. Needs no memory, for the finding line.
inline constexpr std::size_t issue_page_address_room = issue_page_address_prefix.size() + 12;
std::string_view issue_page_address(std::int32_t issue_number,
                                    std::span<char, issue_page_address_room> room);

// What a step of the scan hands back when it fails: the error's full
// description, already rendered by the part that owns the error.
using step_error = std::string;

// The two steps of one iteration. The real ones are the page fetch and the
// page judgement; tests put fakes in their place.
class scan_steps {
 public:
  virtual ~scan_steps() = default;
  // The page text of the address, or why it could not be had.
  virtual std::expected<std::string, step_error> fetch(std::string_view address) = 0;
  // Judges the page (the text is handed over for good) and writes the
  // issue's finding line through `out` when it is a finding.
  virtual std::expected<void, step_error> judge(std::int32_t issue_number, std::string page_text,
                                                standard_output& out) = 0;
};

// Why the scan ended early: the step that failed, by its place in the
// source, and the error's full description. When memory ran out before the
// step could even put its error in words, the error is empty and
// out_of_memory says so.
struct scan_abort {
  std::source_location step;
  std::string_view step_name;  // the step, in words: "fetching the issue page"
  std::optional<std::int32_t> issue_number;  // none for the closing line
  step_error error;
  bool out_of_memory = false;
};

// Walks first_issue_number .. end_issue_number - 1 in ascending order, one
// page at a time, then writes "Done!". Stops at the first failure.
std::expected<void, scan_abort> run_scan(scan_steps& steps, standard_output& out);

// The diagnostic of a scan abort, one line, as written to standard error.
std::string describe(const scan_abort& abort);

// Writes the diagnostic to standard error, as describe() words it but
// without allocating, so that it is written when memory has run out too.
// The exit status that follows is scan_abort_status.
void report_scan_abort(const scan_abort& abort);
constexpr int scan_abort_status = 101;

}  // namespace authorsift
