/*
 * Deletes directories whose names are lower versions than this build's. Each entry's name is
 * turned into a list of numbers and compared with the current list; a name that does not parse is
 * passed over. Errors stop the listing or skip an entry and are not reported.
 */
#include "commands/python/older_versions.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "commands/python/runtime_version.h"
#include "core/files.h"

namespace zelt::python {

namespace fs = std::filesystem;

std::optional<std::vector<std::uint64_t>> version_parts(std::string_view name) {
  std::vector<std::uint64_t> parts;
  for (;;) {
    const auto dot = name.find('.');
    const std::string_view part = name.substr(0, dot);
    // Also catches a leading, doubled or trailing dot: "314." leaves an empty rest for the second
    // pass, which gives none.
    if (part.empty()) return std::nullopt;
    for (char c : part)
      if (c < '0' || c > '9') return std::nullopt;
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (ec != std::errc() || end != part.data() + part.size()) return std::nullopt;
    parts.push_back(value);
    if (dot == std::string_view::npos) return parts;
    name.remove_prefix(dot + 1);
  }
}

void remove_older_runtime_versions(const fs::path& parent) {
  // The dereference needs the constant itself to parse.
  static const std::vector<std::uint64_t> current = *version_parts(PYTHON_RUNTIME_VERSION);
  std::error_code ec;
  fs::directory_iterator it(parent, ec);
  if (ec) return;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return;
    // "314.0.6" and "314.0" are lower than 314.0.7; "314.0.10" stays, since 10 is compared with 7
    // as a number.
    auto parts = version_parts(path_text(it->path().filename()));
    // Part by part as numbers; with all compared parts equal, fewer parts is lower.
    if (!parts || !std::lexicographical_compare(parts->begin(), parts->end(), current.begin(), current.end()))
      continue;
    std::error_code type_ec;
    if (fs::symlink_status(it->path(), type_ec).type() != fs::file_type::directory || type_ec) continue;
    std::error_code remove_ec;
    fs::remove_all(it->path(), remove_ec);
  }
}

}  // namespace zelt::python
