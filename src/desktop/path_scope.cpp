/*
 * Decides which file paths a request may reach. resolve_asset_path compares an existing file with
 * glob patterns and returns a refusal as a value; resolve_in_data_dir confines a path, which need
 * not exist yet, to the data directory and throws. Both refuse relative paths and .. segments
 * first, then resolve links, and only then compare with the resolved root.
 */
#include "desktop/path_scope.h"

#include "core/error.h"
#include "core/files.h"

namespace zelt::desktop {

namespace {

// Empty segments are dropped, so /a//b/ gives a and b. The views point into the argument, which
// must outlive them.
std::vector<std::string_view> segments(std::string_view path) {
  std::vector<std::string_view> out;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view seg = path.substr(0, slash);
    if (!seg.empty()) out.push_back(seg);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return out;
}

bool match_from(const std::vector<std::string_view>& pat, std::size_t pi, const std::vector<std::string_view>& path,
                std::size_t si) {
  if (pi == pat.size()) return si == path.size();
  if (pat[pi] == "**") {
    for (std::size_t k = si; k <= path.size(); ++k)
      if (match_from(pat, pi + 1, path, k)) return true;
    return false;
  }
  if (si == path.size()) return false;
  if (pat[pi] != "*" && pat[pi] != path[si]) return false;
  return match_from(pat, pi + 1, path, si + 1);
}

std::filesystem::path canonical_or_self(const std::filesystem::path& p) {
  std::error_code ec;
  auto c = std::filesystem::canonical(p, ec);
  return ec ? p : c;
}

}  // namespace

bool glob_match(std::string_view pattern, std::string_view path) {
  if (pattern.empty() || path.empty() || pattern.front() != '/' || path.front() != '/') return false;
  return match_from(segments(pattern), 0, segments(path), 0);
}

std::string expand_app_data(std::string_view pattern, const std::filesystem::path& app_data) {
  constexpr std::string_view var = "$APPDATA";
  if (pattern.substr(0, var.size()) != var) return std::string(pattern);
  return app_data.string() + std::string(pattern.substr(var.size()));
}

// Compares whole segments: /a/../b is caught, /a..b is not.
bool has_parent_segment(std::string_view path) {
  for (auto seg : segments(path))
    if (seg == "..") return true;
  return false;
}

ScopeResult resolve_asset_path(const std::vector<std::string>& patterns, const std::filesystem::path& app_data,
                               std::string_view requested) {
  ScopeRefusal refused{403, "asset protocol not configured to allow the path: " + std::string(requested)};
  if (requested.empty() || requested.front() != '/' || has_parent_segment(requested)) return refused;
  std::error_code ec;
  auto file = std::filesystem::canonical(std::filesystem::path(requested), ec);
  if (ec) return ScopeRefusal{404, "asset not found: " + std::string(requested)};
  // The file is already canonical, so the root must be too; otherwise a data directory reached
  // through a link would match no $APPDATA pattern.
  auto root = canonical_or_self(app_data);
  for (const auto& pattern : patterns)
    if (glob_match(expand_app_data(pattern, root), file.string())) return file;
  return refused;
}

std::filesystem::path resolve_in_data_dir(const std::filesystem::path& app_data, std::string_view requested) {
  auto forbidden = [&] { return AppError::other("forbidden path: " + std::string(requested)); };
  if (requested.empty() || requested.front() != '/' || has_parent_segment(requested)) throw forbidden();
  std::error_code ec;
  // The longest existing part is resolved; the rest is appended as written.
  auto resolved = std::filesystem::weakly_canonical(std::filesystem::path(requested), ec);
  if (ec) throw forbidden();
  auto root = canonical_or_self(app_data);
  if (!path_is_within(resolved, root)) throw forbidden();
  auto rel = resolved.lexically_relative(root);
  // Links that exist were resolved above; one still on the way dangles, and a
  // write through it would create its target wherever it points.
  auto at = root;
  for (const auto& part : rel) {
    at /= part;
    // Parts that do not exist yet are no links, so a new file in a new folder passes.
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(at, ec))) throw forbidden();
  }
  return resolved;
}

}  // namespace zelt::desktop
