/*
 * Finds where a path really ends up on disk, then writes there. `resolve_links` follows links by
 * hand, and the result is accepted only when it lies below the space's folder. Pass
 * `write_workspace_file` the resolved path: its rename would replace a link in the last place
 * instead of writing through it.
 */
#include "versions/workspace_files.h"

#include <string>
#include <system_error>
#include <vector>

#include "core/files.h"
#include "sync/space/workspace_folder.h"

namespace zelt::versions {

namespace fs = std::filesystem;

namespace {

// As the system's own limit on links followed in one path.
constexpr int kMaxLinkHops = 40;

// The absolute path with every link followed, component by component, as the
// kernel would; names that do not exist are kept as written.
std::optional<fs::path> resolve_links(const fs::path& start) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(start, ec);
  if (ec) return std::nullopt;
  std::vector<fs::path> pending;  // the components still to walk, the next one last
  auto push_front = [&](const fs::path& path) {
    const std::vector<fs::path> parts(path.begin(), path.end());
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) pending.push_back(*it);
  };
  push_front(absolute.relative_path());
  fs::path at = absolute.root_path();
  int hops = 0;
  while (!pending.empty()) {
    const fs::path part = std::move(pending.back());
    pending.pop_back();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // `at` holds no unfollowed link at this point, so the parent by name is also the parent on
      // disk.
      at = at.parent_path();
      continue;
    }
    fs::path next = at / part;
    if (fs::symlink_status(next, ec).type() == fs::file_type::symlink) {
      if (++hops > kMaxLinkHops) return std::nullopt;
      const fs::path target = fs::read_symlink(next, ec);
      if (ec) return std::nullopt;
      // A relative target starts from the link's own folder, which `at` still is: with /s/l
      // linking to ../t, the path /s/l/f goes through /s, then /, /t and /t/f.
      if (target.is_absolute()) at = target.root_path();
      push_front(target.relative_path());
      continue;
    }
    at = std::move(next);
  }
  return at;
}

bool strictly_inside(const fs::path& path, const fs::path& folder) {
  // For the folder /w/s, the path /w/s/a gives "a" and passes; /w/s itself gives "." and /w/sx
  // gives "../sx", so both fail.
  const fs::path rel = path.lexically_relative(folder);
  return !rel.empty() && rel != "." && *rel.begin() != "..";
}

}  // namespace

std::optional<fs::path> resolve_space_file(const fs::path& data_dir, std::string_view space_id,
                                           std::string_view path) {
  const auto folder = sync::workspace_folder(data_dir, space_id);
  if (!folder || path.find('\0') != std::string_view::npos) return std::nullopt;
  // The folder is resolved too, since the data folder may itself lie behind a link and the two
  // could not be compared otherwise.
  const auto resolved_folder = resolve_links(*folder);
  const auto resolved_file = resolve_links(*folder / fs::path(std::string(path)));
  if (!resolved_folder || !resolved_file || !strictly_inside(*resolved_file, *resolved_folder)) return std::nullopt;
  return resolved_file;
}

void write_workspace_file(const fs::path& file, std::string_view text) {
  create_dirs(file.parent_path());
  write_file_atomic(file, text, AtomicWriteOptions{.new_file_mode = 0666, .keep_mode = true});
}

}  // namespace zelt::versions
