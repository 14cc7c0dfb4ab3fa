/*
 * Resolves both the data directory and the received path before comparing them, so links on either
 * side cannot skew the containment test.
 */
#include "documents/app_data_path.h"

#include <string>
#include <system_error>

#include <fmt/format.h>

#include "core/error.h"
#include "core/files.h"

namespace zelt::documents {

std::filesystem::path canonical_data_dir(const std::filesystem::path& data_dir) {
  std::error_code ec;
  auto canonical = std::filesystem::canonical(data_dir, ec);
  if (ec) throw AppError::io_errno(ec.value());
  return canonical;
}

std::filesystem::path resolve_existing_app_data_path(const Core& core, std::string_view path) {
  const auto root = canonical_data_dir(resolve_app_data_dir(core));
  std::error_code ec;
  auto canonical = std::filesystem::canonical(std::filesystem::path(path), ec);
  // Every failure to resolve lands here, so a folder that denies access also reads as not found.
  if (ec) throw AppError::not_found(fmt::format("File not found: {}", path));
  if (!path_is_within(canonical, root)) throw AppError::other("Access denied: path outside app data directory");
  return canonical;
}

}  // namespace zelt::documents
