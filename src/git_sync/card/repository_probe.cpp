/*
 * Tries a remote branch by running one real fetch in a scratch repository. A probe takes its turn
 * on the mutex, clears what an earlier one left, creates the repository, points origin at the
 * remote and fetches the branch. The outcome is put together only after the repository is closed
 * and its folder removed again.
 */
#include "git_sync/card/repository_probe.h"

#include <fmt/format.h>

#include <mutex>
#include <system_error>

#include "core/core.h"
#include "core/error.h"
#include "git_sync/git_library.h"
#include "git_sync/remote/fetch.h"
#include "git_sync/remote/git_network.h"
#include "git_sync/repository/repository.h"
#include "git_sync/sync_dirs.h"

namespace zelt::git_sync {

namespace {

// Kept as state of the Core, so that the probes of one Core wait on the same mutex.
struct ProbeFolderTurn {
  std::mutex mutex;
};

// std::filesystem::remove_all removes a link as a link and never descends
// through one, so nothing outside the folder can be reached from inside it.
void remove_probe_folder(const std::filesystem::path& folder) {
  // The error code is dropped on purpose: a folder that cannot be deleted must not replace the
  // result of the fetch with an exception.
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

GitConfig probe_config(std::string_view remote, std::string_view branch, std::string_view username) {
  GitConfig config;
  config.remote = std::string(remote);
  config.transport = "https";
  config.branch = std::string(branch);
  config.username = std::string(username);
  return config;
}

}  // namespace

std::filesystem::path probe_folder(const std::filesystem::path& data_dir) {
  return personal_sync_dir(data_dir) / kProbeFolder;
}

ProbeOutcome probe_repository(Core& core, const std::filesystem::path& data_dir, std::string_view remote,
                              std::string_view branch, std::string_view username,
                              const std::optional<std::string>& token) {
  const std::lock_guard turn(core.state<ProbeFolderTurn>().mutex);
  const auto folder = probe_folder(data_dir);
  remove_probe_folder(folder);

  ensure_git_library();
  const GitConfig config = probe_config(remote, branch, username);
  std::optional<git_oid> tip;
  // A failed fetch is kept as text instead of leaving the function, so that the folder is still
  // removed below.
  std::optional<std::string> failure;
  {
    auto repo = open_or_init_repository(folder, config.branch);
    ensure_origin_remote(repo.get(), config.remote);
    try {
      tip = fetch_remote_branch(repo.get(), config, token, git_network(core.config().hosts));
    } catch (const AppError& e) {
      failure = e.display();
    }
  }  // the repository is closed before its folder goes
  remove_probe_folder(folder);

  // The failure is looked at first, since tip is empty then too; an empty tip without a failure
  // means the remote answered but lacks the branch.
  if (failure) return {false, false, *failure};
  if (tip) return {true, true, fmt::format("Reachable; branch {} found.", config.branch)};
  return {true, false, "Reachable; the repository has no such branch yet, Zelt will create it."};
}

}  // namespace zelt::git_sync
