/*
 * Translates the arguments of a version command into a path in the repository's tree, and a space
 * id into the sync folder on disk, with none as the answer when either cannot be given.
 */
#include "versions/version_paths.h"

#include "core/error.h"
#include "git_sync/sync_dirs.h"
#include "sync/space/own_space.h"
#include "sync/tree/record_files.h"

namespace zelt::versions {

std::optional<std::string> version_repository_path(std::string_view kind, const std::optional<std::string>& table,
                                                   const std::optional<std::string>& record_id,
                                                   const std::optional<std::string>& path) {
  if (kind == "record" && table && record_id) return sync::record_file_path(*table, *record_id);
  // The path "notes/a.md" becomes "workspace/notes/a.md".
  if (kind == "file" && path) return "workspace/" + *path;
  return std::nullopt;
}

std::optional<std::filesystem::path> resolve_space_repository(Core& core, const std::filesystem::path& data_dir,
                                                              std::string_view space_id) {
  try {
    // Ownership is checked before the folder is looked up, so a space that fails it never reaches
    // the lookup.
    sync::ensure_own_space(core, space_id);
    return git_sync::resolve_space_sync_dir(core, data_dir, space_id).dir;
  } catch (const AppError&) {
    return std::nullopt;  // another person's space, or no folder: no repository versions
  }
}

}  // namespace zelt::versions
