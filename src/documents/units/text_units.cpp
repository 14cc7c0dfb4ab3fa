/*
 * Splits a text into units by gathering whole lines until a part is large enough. Lines are never
 * cut, so one very long line makes one part of its own length or more.
 */
#include "documents/units/text_units.h"

#include <fmt/format.h>

#include "core/utf8_text.h"
#include "documents/read_utf8_file.h"

namespace zelt::documents {

namespace {

DocUnit part_unit(std::uint32_t n, std::string text) {
  return DocUnit{n, fmt::format("Part {}", n), std::move(text), false, {}};
}

}  // namespace

DocUnits text_units(std::string_view text) {
  DocUnits out{"text", "document", 0, {}};
  if (text.size() <= kWholeTextLimit) {
    out.units.push_back(DocUnit{1, "Document", std::string(text), false, {}});
    out.total_units = 1;
    return out;
  }
  std::string part;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    // Only a line that ended in a line feed loses its carriage return, so CRLF becomes LF in the
    // parts.
    if (nl != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    part.append(line);
    part.push_back('\n');
    // The last line end is not counted: a single line of 19,999 bytes closes a part.
    if (part.size() - 1 >= kTextPartBytes) {
      out.units.push_back(part_unit(static_cast<std::uint32_t>(out.units.size() + 1), std::move(part)));
      // A moved-from string has no promised content, so it is emptied before reuse.
      part.clear();
    }
  }
  // A remainder of nothing but white space makes no part.
  if (!trim_white_space(part).empty())
    out.units.push_back(part_unit(static_cast<std::uint32_t>(out.units.size() + 1), std::move(part)));
  out.total_units = static_cast<std::uint32_t>(out.units.size());
  if (out.units.size() >= 2) out.unit_kind = "window";
  return out;
}

DocUnits read_text_units(const std::filesystem::path& file) {
  return text_units(read_utf8_text(file));
}

}  // namespace zelt::documents
