// The page judgement: whether an issue page shows the watched name as the
// whole content of the comment-author link the fixed selector names.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "selectors/selectors.h"

namespace authorsift {

constexpr std::string_view watched_name = "ZEVO";
constexpr std::string_view name_link_selector =
    "div:nth-child(1)>div:nth-child(1)>h3:nth-child(3)>div:nth-child(1)>"
    "strong:nth-child(1)>a:nth-child(1)";

// Why a page could not be judged.
enum class judgement_error_kind : std::uint8_t {
  page_text_too_long,       // 2^32 bytes or more: the parser refuses it
  selector_does_not_parse,  // cannot happen with the fixed selector
  out_of_memory,            // in the parse, the selection or an inner HTML
};
struct judgement_error {
  judgement_error_kind kind{};
  std::size_t page_bytes = 0;            // page_text_too_long
  selectors::selector_error selector{};  // selector_does_not_parse
};
// "page text of N bytes: ...", "selector does not parse at offset N: ...",
// or "out of memory" (which needs no memory of its own).
std::string describe(const judgement_error& error);

// Parses the page as an HTML document (scripting on), then the selector;
// selects; keeps every selected link's inner HTML that equals the watched
// name byte for byte. Every entry is the watched name; only the count says
// anything.
std::expected<std::vector<std::string>, judgement_error> find_watched_links(
    std::string_view page_text);

// Where the judgement writes a finding: the line for the issue number,
// formatted afresh by the writer from the number alone.
class finding_writer {
 public:
  virtual ~finding_writer() = default;
  virtual std::expected<void, std::string> write_finding_line(std::int32_t issue_number) = 0;
};

// Judges one page, which it takes over for good, releasing everything of it
// before the finding line (one per issue, however many links matched) is
// written.
std::expected<void, std::string> judge_page(std::int32_t issue_number, std::string page_text,
                                            finding_writer& writer);

}  // namespace authorsift
