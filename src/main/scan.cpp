#include "main/scan.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <new>

namespace authorsift {

std::string issue_page_address(std::int32_t issue_number) {
  char room[issue_page_address_room];
  return std::string(issue_page_address(issue_number, room));
}

std::string_view issue_page_address(std::int32_t issue_number,
                                    std::span<char, issue_page_address_room> room) {
  std::copy(issue_page_address_prefix.begin(), issue_page_address_prefix.end(), room.begin());
  char* const digits = room.data() + issue_page_address_prefix.size();
  auto [end, ec] = std::to_chars(digits, room.data() + room.size(), issue_number);
  return {room.data(), end};
}

std::expected<void, scan_abort> run_scan(scan_steps& steps, standard_output& out) {
  // The steps hand back their failures as values; what still comes as an
  // exception is memory running out where not even the error could be
  // made. It ends the scan like any other failure of that step. `where`
  // is the step's place in this file, for the diagnostic.
  std::source_location where = std::source_location::current();
  std::string_view what = "building the issue page address";
  std::int32_t n = first_issue_number;
  try {
    for (; n < end_issue_number; ++n) {
      // Everything of this page lives in this block and is gone at its end.
      where = std::source_location::current();
      what = "building the issue page address";
      std::string address = issue_page_address(n);
      where = std::source_location::current();
      what = "fetching the issue page";
      auto page_text = steps.fetch(address);
      if (!page_text) {
        return std::unexpected(scan_abort{where, what, n, std::move(page_text.error())});
      }
      where = std::source_location::current();
      what = "judging the issue page";
      if (auto judged = steps.judge(n, std::move(*page_text), out); !judged) {
        return std::unexpected(scan_abort{where, what, n, std::move(judged.error())});
      }
    }
    where = std::source_location::current();
    what = "writing the closing line";
    if (auto written = out.write_line("Done!"); !written) {
      return std::unexpected(scan_abort{where, what, std::nullopt, std::move(written.error())});
    }
  } catch (const std::bad_alloc&) {
    std::optional<std::int32_t> issue;
    if (n < end_issue_number) issue = n;
    return std::unexpected(scan_abort{where, what, issue, step_error(), true});
  }
  return {};
}

namespace {

// Pieces of the diagnostic, gathered into one buffer of fixed size and
// written in one go when they fit, so that the line is whole.
class diagnostic_line {
 public:
  explicit diagnostic_line(int fd) : fd_(fd) {}
  void put(std::string_view text) {
    while (!text.empty()) {
      if (used_ == sizeof buffer_) flush();
      const std::size_t n = std::min(text.size(), sizeof buffer_ - used_);
      std::copy_n(text.data(), n, buffer_ + used_);
      used_ += n;
      text.remove_prefix(n);
    }
  }
  void put_number(std::int64_t v) {
    char digits[24];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, v);
    put(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  }
  void flush() {
    // Standard error is the last resort: if it cannot be written either,
    // the exit status still tells.
    std::string_view rest(buffer_, used_);
    while (!rest.empty()) {
      const ssize_t n = ::write(fd_, rest.data(), rest.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        break;
      }
      rest.remove_prefix(static_cast<std::size_t>(n));
    }
    used_ = 0;
  }

 private:
  int fd_;
  char buffer_[4096];
  std::size_t used_ = 0;
};

template <class Sink>
void word(const scan_abort& abort, Sink& sink) {
  sink.put("authorsift: scan aborted at ");
  sink.put(abort.step.file_name());
  sink.put(":");
  sink.put_number(abort.step.line());
  sink.put(" (");
  sink.put(abort.step_name);
  if (abort.issue_number) {
    sink.put(" of issue ");
    sink.put_number(*abort.issue_number);
  }
  sink.put("): ");
  sink.put(abort.out_of_memory ? std::string_view("out of memory") : std::string_view(abort.error));
}

struct string_sink {
  std::string text;
  void put(std::string_view s) { text += s; }
  void put_number(std::int64_t v) { text += std::to_string(v); }
};

}  // namespace

std::string describe(const scan_abort& abort) {
  string_sink sink;
  word(abort, sink);
  return std::move(sink.text);
}

void report_scan_abort(const scan_abort& abort) {
  diagnostic_line line(2);
  word(abort, line);
  line.put("\n");
  line.flush();
}

}  // namespace authorsift
