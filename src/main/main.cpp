// authorsift: walks the issue pages of one repository and prints the address
// of every issue whose page shows the watched name as a comment's author link.

#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <new>
#include <string_view>

#include "coverage_counters.h"
#include "main/scan.h"
#include "main/standard_output.h"
#include "page_fetch/page_fetch.h"
#include "watched_name_match/watched_name_match.h"

namespace {

using namespace authorsift;

// The finding line: the issue page address formatted afresh from the number,
// so it is always the address requested, never a redirect's target.
class finding_lines final : public finding_writer {
 public:
  explicit finding_lines(standard_output& out) : out_(out) {}
  std::expected<void, std::string> write_finding_line(std::int32_t issue_number) override {
    char room[issue_page_address_room];
    return out_.write_line(issue_page_address(issue_number, room));
  }

 private:
  standard_output& out_;
};

// The program's own steps: the page fetch and the page judgement.
class program_steps final : public scan_steps {
 public:
  std::expected<std::string, step_error> fetch(std::string_view address) override {
    auto page_text = fetch_page_text(address);
    if (!page_text) return std::unexpected(describe(page_text.error()));
    return std::move(*page_text);
  }
  std::expected<void, step_error> judge(std::int32_t issue_number, std::string page_text,
                                        standard_output& out) override {
    finding_lines lines(out);
    return judge_page(issue_number, std::move(page_text), lines);
  }
};

// Every page brings a body, its text and its tree, blocks of a few hundred
// KiB to a few MiB, all released before the next page. glibc would give
// blocks that large fresh mappings, or trim them off the heap once freed, so
// each page would fault in and zero its memory anew; held in the heap
// instead, one page's released blocks serve the next. No value survives a
// page, and the memory held stays bounded by the largest page.
void keep_released_blocks_for_the_next_page() {
  constexpr int bytes = 32 << 20;  // glibc's largest mmap threshold
  mallopt(M_MMAP_THRESHOLD, bytes);
  mallopt(M_TRIM_THRESHOLD, bytes);
}

// Before main, the static set-ups of the libraries run (Boost.Asio's for
// OpenSSL among them), and one that finds no memory throws where nothing
// can catch it. Until main starts, that ends the process as the scan abort
// would, in words, rather than by the abort signal; from then on every
// failure is a value and the usual handler is back.
std::terminate_handler usual_terminate = nullptr;

[[noreturn]] void out_of_memory_before_main() {
  constexpr std::string_view line = "authorsift: out of memory while starting\n";
  if (::write(2, line.data(), line.size()) < 0) {
    // Nothing more to tell: the status says it.
  }
  write_coverage_counters();
  ::_exit(scan_abort_status);
}

[[noreturn]] void terminate_before_main() {
  const std::exception_ptr thrown = std::current_exception();
  // No exception at all: the one that was to be thrown could not even be
  // allocated (the runtime's emergency pool comes from the heap too).
  if (!thrown) out_of_memory_before_main();
  try {
    std::rethrow_exception(thrown);
  } catch (const std::bad_alloc&) {
    out_of_memory_before_main();
  } catch (...) {
  }
  if (usual_terminate != nullptr) usual_terminate();
  std::abort();
}

struct before_main_guard {
  before_main_guard() { usual_terminate = std::set_terminate(terminate_before_main); }
};
// Priority 101, the first an application may use: before any library's
// static set-up in this program.
__attribute__((init_priority(101))) before_main_guard guard_before_main;

// The walk, and its abort said on standard error: the exit status.
int scan_and_report() {
  program_steps steps;
  standard_output out;
  if (auto scanned = run_scan(steps, out); !scanned) {
    report_scan_abort(scanned.error());
    return scan_abort_status;
  }
  return 0;
}

}  // namespace

int main() {
  std::set_terminate(usual_terminate);
  prepare_standard_streams();
  keep_released_blocks_for_the_next_page();
  const int status = scan_and_report();
  write_coverage_counters();
  return status;
}
