/*
 * Decides whether a repository's tree may be synced with the given space, by reading its manifest
 * and then its space file. The format is tested first, so a repository in a newer format gets the
 * update message before its space file is read. Then the ids and the personal or team kind are
 * compared, and a mismatch supplies the second half of the thrown sentence.
 */
#include "git_sync/run/repository_description.h"

#include <optional>
#include <string>

#include <fmt/format.h>

#include "core/error.h"
#include "sync/import/import_checks.h"
#include "sync/tree/metadata_files.h"

namespace zelt::git_sync {

namespace {

bool tree_has_file(const sync::SyncTree& tree, std::string_view rel) {
  try {
    sync::read_text_under(tree, rel);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// The reason the tree is not this space's; none when it is.
std::optional<std::string_view> foreign_reason(const sync::Manifest& manifest,
                                               const std::optional<sync::SpaceFile>& space,
                                               std::string_view space_id, bool is_team) {
  if (!space) {
    // Without a space file the manifest's id alone decides, and is_team only picks the wording of
    // the refusal.
    if (manifest.org_id == space_id) return std::nullopt;
    return is_team ? "it holds a personal space, not this team's." : "it holds another person's personal space.";
  }
  if (!is_team) return "it holds a team space. Join that team from the space menu instead.";
  if (space->space_id != space_id) return "it holds another team space.";
  // A space file with the right id is not enough: the manifest has to carry the same id.
  if (manifest.org_id != space_id) return "it holds a personal space, not this team's.";
  return std::nullopt;
}

}  // namespace

void check_repository_manifest(const sync::SyncTree& tree, std::string_view space_id, bool is_team) {
  if (!tree_has_file(tree, sync::kManifestFile)) return;
  const sync::Manifest manifest = sync::read_manifest(tree);
  if (manifest.format >= sync::kFirstUnknownFormat) {
    throw AppError::other(
        fmt::format("This repository was made by a newer Zelt (format {}). Update Zelt, then sync.", manifest.format));
  }
  const auto space = sync::read_space_file(tree);
  if (const auto reason = foreign_reason(manifest, space, space_id, is_team))
    throw AppError::other(fmt::format("This repository belongs to another space: {}", *reason));
}

}  // namespace zelt::git_sync
