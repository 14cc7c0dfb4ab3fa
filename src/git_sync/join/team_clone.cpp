/*
 * Builds a working copy of the team's branch in the given folder and reads from it what a join
 * needs. The steps depend on each other in turn: the repository gets its origin, the branch is
 * fetched, its tip is merged, and only then can the space file and the member file be read from
 * the checked-out folder. A missing branch or space file ends the call with an error, while a
 * missing member file is an ordinary outcome.
 */
#include "git_sync/join/team_clone.h"

#include <exception>

#include "core/core.h"
#include "core/error.h"
#include "core/files.h"
#include "git_sync/remote/fetch.h"
#include "git_sync/remote/git_network.h"
#include "git_sync/repository/merge.h"
#include "git_sync/repository/repository.h"
#include "sync/import/import_checks.h"
#include "sync/tree/sync_tree.h"

namespace zelt::git_sync {

namespace {

std::optional<sync::MemberFile> read_member_file(const std::filesystem::path& workdir, std::string_view person_id) {
  try {
    // A failed read and a failed parse both land in the handler below, so the clone still succeeds
    // for a person who has no usable member file.
    const auto text = read_file_or_throw(workdir / sync::member_file_path(person_id));
    return sync::parse_member_json(text);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

TeamClone clone_team_repository(Core& core, const std::filesystem::path& dir, const GitConfig& config,
                                const std::optional<std::string>& token, std::string_view person_id) {
  auto repo = open_or_init_repository(dir, config.branch);
  ensure_origin_remote(repo.get(), config.remote);
  const auto signature = make_commit_signature(config);
  const auto tip = fetch_remote_branch(repo.get(), config, token, git_network(core.config().hosts));
  if (!tip) throw AppError::other("This repository is empty: the team space has not been sent to it yet.");
  merge_fetched_branch(repo.get(), *tip, config, signature.get(), GitTreeLimits{});

  const auto workdir = repository_workdir(repo.get());
  auto space = sync::read_space_file(sync::SyncTree(workdir));
  if (!space)
    throw AppError::other(
        "This repository is not a Zelt team space. A personal repository is connected in Settings, under Sync.");
  return TeamClone{std::move(*space), read_member_file(workdir, person_id)};
}

}  // namespace zelt::git_sync
