/*
 * Works on part names as plain strings, without looking into an archive: it recognises slides,
 * draws a number from a name and turns a relationship target into a part name.
 */
#include "documents/office/part_names.h"

#include <limits>

namespace zelt::documents {

bool is_slide_part(std::string_view name) {
  return name.starts_with("ppt/slides/slide") && name.ends_with(".xml");
}

std::uint32_t part_name_number(std::string_view name) {
  std::uint64_t number = 0;
  bool any = false;
  for (char c : name) {
    if (c < '0' || c > '9') continue;
    any = true;
    number = number * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked after each digit, so the 64-bit value stays far below its own limit and cannot wrap.
    if (number > std::numeric_limits<std::uint32_t>::max()) return 0;
  }
  return any ? static_cast<std::uint32_t>(number) : 0;
}

std::string resolve_part_target(std::string_view base, std::string_view target) {
  if (target.empty()) return std::string(base) + "/";
  // With base "ppt/slides", "../media/a.png" cuts the base at its last slash and gives
  // "ppt/media/a.png"; a base without a parent folder leaves "media/a.png".
  if (target.starts_with("../")) {
    const std::string_view rest = target.substr(3);
    const auto slash = base.rfind('/');
    if (slash == std::string_view::npos || slash == 0) return std::string(rest);
    return std::string(base.substr(0, slash)) + "/" + std::string(rest);
  }
  if (target.starts_with('/')) {
    const auto first = target.find_first_not_of('/');
    return first == std::string_view::npos ? std::string() : std::string(target.substr(first));
  }
  return std::string(base) + "/" + std::string(target);
}

}  // namespace zelt::documents
