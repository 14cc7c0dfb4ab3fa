/*
 * Lists the commits reachable from a repository's head, newest first by commit time, and renders
 * them as JSON. Each entry takes its machine name from the commit's author and its file count from
 * the diff with the first parent. A folder without a repository or a head commit gives an empty
 * history, while a failure to set up the walk throws.
 */
#include "git_sync/views/repository_history.h"

#include <algorithm>
#include <optional>

#include "core/utf8_text.h"
#include "git_sync/commit_time.h"
#include "git_sync/git_library.h"
#include "git_sync/views/commit_diff.h"

namespace zelt::git_sync {

namespace {

constexpr std::string_view kAuthorPrefix = "Zelt on ";

// Author names without the prefix are kept whole, and a repeated prefix is removed completely:
// "Zelt on Zelt on desk" gives "desk". A missing name or one that is not UTF-8 gives an empty
// text.
std::string machine_of(const git_commit* commit) {
  const git_signature* author = git_commit_author(commit);
  std::string_view name = author && author->name ? author->name : "";
  if (!is_valid_utf8(name)) return {};
  while (name.starts_with(kAuthorPrefix)) name.remove_prefix(kAuthorPrefix.size());
  return std::string(name);
}

std::string summary_of(git_commit* commit) {
  const char* summary = git_commit_summary(commit);
  if (!summary || !is_valid_utf8(summary)) return {};
  return summary;
}

std::uint64_t count_files_changed(git_repository* repo, const git_commit* commit) {
  try {
    return git_diff_num_deltas(diff_with_first_parent(repo, commit).get());
  } catch (const std::exception&) {
    // One commit that cannot be compared shows 0 files instead of ending the whole list.
    return 0;
  }
}

}  // namespace

std::vector<HistoryEntry> read_repository_history(const std::filesystem::path& workdir, std::uint32_t steps) {
  std::vector<HistoryEntry> entries;
  Repository repo;
  try {
    repo = open_repository(workdir);
  } catch (const std::exception&) {
    return entries;
  }
  // Checked before the walk, because pushing the head of a repository without commits fails and
  // would throw.
  if (!head_commit_id(repo.get())) return entries;

  git_revwalk* raw = nullptr;
  check_git(git_revwalk_new(&raw, repo.get()));
  const Revwalk walk(raw);
  check_git(git_revwalk_push_head(walk.get()));
  check_git(git_revwalk_sorting(walk.get(), GIT_SORT_TIME));

  git_oid id;
  // Counts commits visited, not entries added: one whose lookup fails uses up a step, so the list
  // can be shorter than `steps`.
  for (std::uint32_t step = 0; step < steps; ++step) {
    // A failing walk could fail for ever: it ends at its first error.
    if (git_revwalk_next(&id, walk.get()) != 0) break;
    git_commit* found = nullptr;
    if (git_commit_lookup(&found, repo.get(), &id) < 0) continue;
    const Commit commit(found);
    entries.push_back({oid_text(id), machine_of(commit.get()), format_commit_time(commit.get()),
                       summary_of(commit.get()), count_files_changed(repo.get(), commit.get())});
  }
  return entries;
}

std::uint32_t history_steps(const std::optional<std::uint32_t>& limit) {
  // No limit gives 20, 0 gives 1 and 500 gives 200; read_repository_history does not bound its
  // steps itself.
  return std::clamp<std::uint32_t>(limit.value_or(20), 1, 200);
}

Json history_json(const std::vector<HistoryEntry>& entries) {
  Json out = Json::array();
  for (const auto& entry : entries) {
    Json item = Json::object();
    item["id"] = entry.id;
    item["machine"] = entry.machine;
    item["time"] = entry.time;
    item["message"] = entry.message;
    item["files_changed"] = entry.files_changed;
    out.push_back(std::move(item));
  }
  return out;
}

}  // namespace zelt::git_sync
