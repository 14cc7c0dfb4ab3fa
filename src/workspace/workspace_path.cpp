/*
 * Turns a path given by a caller into a target inside the workspace and refuses those that lead
 * out of it. The check runs on canonical paths, with links resolved, while the result keeps the
 * joined spelling so that listed paths can be made relative to the root. For a target that does
 * not exist yet, the nearest existing ancestor is judged instead.
 */
#include "workspace/workspace_path.h"

#include <cerrno>
#include <system_error>
#include <vector>

#include "core/core.h"
#include "core/error.h"
#include "core/files.h"

namespace zelt::workspace {

namespace fs = std::filesystem;

namespace {

// As the kernel's own limit on links followed in one lookup.
constexpr int kMaxLinkHops = 40;

// With only "workspace/a" present, "workspace/a/b/new.txt" climbs to "workspace/a". A path that is
// its own parent, such as "/", ends the climb.
fs::path nearest_existing(fs::path path) {
  while (!exists_following(path)) {
    fs::path parent = path.parent_path();
    if (parent.empty() || parent == path) break;
    path = std::move(parent);
  }
  return path;
}

fs::path canonical_or_throw(const fs::path& path) {
  std::error_code ec;
  fs::path out = fs::canonical(path, ec);
  if (ec) throw AppError::io_error_code(ec);
  return out;
}

// The components that name something: "." and the empty name of a trailing
// separator say nothing.
std::vector<fs::path> named_components(const fs::path& path) {
  std::vector<fs::path> out;
  for (const auto& part : path)
    if (!part.empty() && part != ".") out.push_back(part);
  return out;
}

}  // namespace

WorkspacePath resolve_workspace_path(const Core& core, std::string_view path) {
  return resolve_workspace_path(resolve_app_data_dir(core), path);
}

WorkspacePath resolve_workspace_path(const fs::path& data_dir, std::string_view path) {
  WorkspacePath out;
  out.root = data_dir / "workspace";
  create_dirs(out.root);
  if (path.find("..") != std::string_view::npos) throw AppError::other("Invalid path: contains '..'");
  out.target = (path.empty() || path == ".") ? out.root : out.root / fs::path(std::string(path));
  // The root may itself be reached through a link, so both sides must be canonical before they are
  // compared. This works only because the root was created above.
  const fs::path canonical_root = canonical_or_throw(out.root);
  // A link leading to nothing yet is judged where it leads: a write would create that.
  const fs::path tested =
      canonical_or_throw(exists_following(out.target) ? out.target : nearest_existing(follow_final_links(out.target)));
  if (!path_is_within(tested, canonical_root)) throw AppError::other("Path escapes workspace directory");
  return out;
}

bool exists_following(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

fs::path follow_final_links(fs::path path) {
  for (int hops = 0;; ++hops) {
    std::error_code ec;
    if (fs::symlink_status(path, ec).type() != fs::file_type::symlink) return path;
    // Tested after another link is seen: 40 links are followed and a 41st throws, which also ends
    // a circle of links.
    if (hops == kMaxLinkHops) throw AppError::io_errno(ELOOP);
    const fs::path leads_to = fs::read_symlink(path, ec);
    if (ec) throw AppError::io_error_code(ec);
    // An absolute link target replaces the parent folder in this join; a relative one is added to
    // it.
    path = path.parent_path() / leads_to;
  }
}

std::string workspace_relative_text(const fs::path& path, const fs::path& root) {
  const auto parts = named_components(path);
  const auto root_parts = named_components(root);
  bool under = parts.size() >= root_parts.size();
  // Whole components are compared, so "/d/workspace2/a" does not count as lying under
  // "/d/workspace", as a comparison of text prefixes would have it.
  for (std::size_t i = 0; under && i < root_parts.size(); ++i) under = parts[i] == root_parts[i];
  if (!under) return path_text(path);
  std::string joined;
  for (std::size_t i = root_parts.size(); i < parts.size(); ++i) {
    if (!joined.empty()) joined += '/';
    joined += parts[i].native();
  }
  return path_text(joined);
}

}  // namespace zelt::workspace
