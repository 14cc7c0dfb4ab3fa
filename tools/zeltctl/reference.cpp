/*
 * Cuts one command's section out of the embedded reference page, from its heading to the next one;
 * the summary is read from that cut, not from the page.
 */
#include "zeltctl/reference.h"

namespace zelt::embedded {
std::string_view commands_reference();
}

namespace zelt::ctl {

namespace {

bool is_heading(std::string_view line) { return line.starts_with("## ") || line.starts_with("### "); }

}  // namespace

std::optional<std::string> reference_entry(std::string_view name) {
  const std::string_view page = embedded::commands_reference();
  // The newlines on both sides make the whole line match, so "git" does not find "### git_sync"; a
  // heading on the page's very first line is not found.
  const std::string heading = "\n### " + std::string(name) + "\n";
  const auto start = page.find(heading);
  if (start == std::string_view::npos) return std::nullopt;
  std::size_t end = start + heading.size();
  while (end < page.size()) {
    const auto line_end = page.find('\n', end);
    const std::string_view line = page.substr(end, line_end == std::string_view::npos ? page.npos : line_end - end);
    if (is_heading(line)) break;
    if (line_end == std::string_view::npos) {
      end = page.size();
      break;
    }
    end = line_end + 1;
  }
  std::string entry(page.substr(start + 1, end - start - 1));
  while (entry.ends_with("\n\n")) entry.pop_back();
  return entry;
}

std::string reference_summary(std::string_view name) {
  auto entry = reference_entry(name);
  if (!entry) return "";
  // Stops at the last newline before the text: in "### ping\n\nAnswers.\n" it moves from 8 to 9,
  // and the summary starts at 10.
  std::size_t at = entry->find('\n');
  while (at != std::string::npos && at + 1 < entry->size() && (*entry)[at + 1] == '\n') ++at;
  if (at == std::string::npos) return "";
  const auto line_end = entry->find('\n', at + 1);
  return entry->substr(at + 1, line_end == std::string::npos ? std::string::npos : line_end - at - 1);
}

}  // namespace zelt::ctl
