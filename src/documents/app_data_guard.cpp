/*
 * Judges a path that may not exist yet by climbing to its first existing part and comparing that
 * part with the canonical data directory.
 */
#include "documents/app_data_guard.h"

#include <filesystem>
#include <system_error>

#include "core/error.h"
#include "core/files.h"
#include "documents/app_data_path.h"

namespace zelt::documents {

std::string guard_app_data_path(const Core& core, std::string_view path) {
  const auto data_dir = resolve_app_data_dir(core);
  std::error_code ignored;
  // Canonicalising fails on a missing directory, so creation comes first.
  std::filesystem::create_directories(data_dir, ignored);
  const auto root = canonical_data_dir(data_dir);
  const std::filesystem::path received(path);
  for (const auto& component : received)
    if (component == "..") throw AppError::other("Access denied: parent traversal");
  // The nearest ancestor that exists, canonical; an empty path has none.
  std::filesystem::path existing;
  // With neither part present, "x/y" climbs to "x", then to the empty path, and ends as invalid.
  for (auto at = received; !at.empty(); at = at.parent_path()) {
    std::error_code ec;
    existing = std::filesystem::canonical(at, ec);
    if (!ec) break;
    existing.clear();
    // The root is its own parent, so without this stop the climb would not end.
    if (at == at.parent_path()) break;
  }
  if (existing.empty()) throw AppError::other("Invalid path");
  if (!path_is_within(existing, root)) throw AppError::other("Access denied: path outside app data directory");
  return std::string(path);
}

}  // namespace zelt::documents
