/*
 * Replaces a space's remote history with a fresh export of what this computer holds. The owner,
 * config and token are settled first. Then, under the sync lock and the folder lock, a new
 * repository is set up in repo-new, the fetched branch is checked, and the export is committed and
 * force-pushed. Once the push has gone through, repo-new takes the place of the current repository
 * and the remembered sync state is cleared. Errors from the build, the swap and the clearing are
 * logged before they are thrown.
 */
#include "git_sync/start_over/start_over.h"

#include <fmt/format.h>

#include "core/core.h"
#include "core/error.h"
#include "git_sync/commit_author.h"
#include "git_sync/git_config_update.h"
#include "git_sync/git_library.h"
#include "git_sync/github_renewal.h"
#include "git_sync/remote/fetch.h"
#include "git_sync/remote/git_network.h"
#include "git_sync/remotes.h"
#include "git_sync/repository/commit_reader.h"
#include "git_sync/repository/commit_tree.h"
#include "git_sync/repository/repository.h"
#include "git_sync/run/repository_description.h"
#include "git_sync/run/run_export.h"
#include "git_sync/stages/export_stages.h"
#include "git_sync/stages/new_commit.h"
#include "git_sync/stages/space_sync_state.h"
#include "git_sync/stages/waiting_chats.h"
#include "git_sync/start_over/forced_push.h"
#include "git_sync/start_over/repository_swap.h"
#include "git_sync/sync_folder_lock.h"
#include "git_sync/sync_refusals.h"
#include "git_sync/sync_status.h"
#include "sync/export/document_hashes.h"
#include "sync/export/export_context.h"
#include "sync/export/file_export.h"
#include "sync/history/sync_log.h"
#include "sync/space/database_runner.h"
#include "sync/space/machine_identity.h"
#include "sync/space/sync_lock.h"
#include "sync/tree/folder_target.h"
#include "sync/space/space_owner.h"

namespace zelt::git_sync {

namespace {

// The fetched history must be this space's, and a personal space must not
// lose chat records that only the repository holds and this computer cannot
// place yet.
void check_fetched_commit(Core& core, const std::filesystem::path& repo_dir, const git_oid& tip,
                          const SpaceSyncDir& space) {
  const auto reader = open_commit_reader(repo_dir, tip);
  if (!reader) throw AppError::other("Could not read the repository before starting over.");
  const sync::SyncTree tree = held_commit_tree(*reader);
  check_repository_manifest(tree, space.space_id, space.is_team);
  // Team spaces skip the count of waiting chats; the manifest check above applies to both kinds.
  if (space.is_team) return;
  const auto waiting =
      db::with_database(core.database(), [&](db::Connection& conn) { return count_waiting_chat_records(tree, conn); });
  if (waiting > 0) {
    throw AppError::other(fmt::format(
        "{} chat records from your other laptops are not on this one yet: they wait for a team space this laptop "
        "has not joined, or for one of its cases. Join that team space here first, or start over from a laptop "
        "that has them.",
        waiting));
  }
}

// The export of a sync, rebuilt from nothing: no removals to track, no
// tombstones or restores, and none of the bookkeeping that the clean-up after
// the swap would clear anyway.
sync::ExportReport export_fresh_tree(Core& core, const std::filesystem::path& data_dir, const SpaceSyncDir& space,
                                     const GitConfig& config, const sync::MachineIdentity& machine,
                                     const std::filesystem::path& workdir) {
  sync::DatabaseRunner database(core.database());
  sync::hash_unhashed_documents(database, data_dir, space.space_id);

  sync::ExportContext context;
  context.space_id = space.space_id;
  context.data_dir = data_dir;
  context.app_version = core.config().version;
  context.progress = sync::progress_to_events(core.events());
  context.part_threshold = sync::kPartThreshold;
  context.machine = machine;
  context.include = config.include;
  context.track_removals = false;
  context.fresh_start = true;
  context.clock = &core.clock();

  // The export's two database halves are the shared stage helpers; the files
  // go between them without the database guard.
  sync::FolderTarget target(workdir);
  ExportSlot slot;
  std::optional<sync::ExportReport> report;
  database([&](db::Connection& conn) { export_records_stage(conn, target, context, slot); });
  // The slot is dereferenced for the file step, so an empty one must stop here.
  if (!slot.state) throw AppError::other("Export did not start");
  sync::export_space_files(target, context, *slot.state);
  // This takes the state out of the slot, so *slot.state must not be used after it.
  database([&](db::Connection& conn) { finish_export_stage(conn, target, context, slot, report); });
  return export_result_or_not_started(std::move(report));
}

// Steps up to the forced push, all inside repo-new.
SyncRunReport build_and_push(Core& core, const std::filesystem::path& data_dir, const SpaceSyncDir& space,
                             const GitConfig& config, const std::optional<std::string>& token,
                             const sync::MachineIdentity& machine) {
  const auto repo_dir = space.dir / kNewRepoFolder;
  const GitNetwork network = git_network(core.config().hosts);
  const Repository repo = open_or_init_repository(repo_dir, config.branch);
  ensure_origin_remote(repo.get(), config.remote);
  // No fetched tip means no history to check, and the start over goes on.
  if (const auto tip = fetch_remote_branch(repo.get(), config, token, network))
    check_fetched_commit(core, repo_dir, *tip, space);

  const auto workdir = repository_workdir(repo.get());
  // Git applies attributes as files are added, so they have to be in place before the commit.
  write_gitattributes(workdir);
  // Blank author fields are filled in a copy; the push below still uses the config as it was
  // given.
  GitConfig authored = config;
  fill_blank_commit_author(authored, machine, core.config().hosts.author_mail_domain);
  const Signature signature = make_commit_signature(authored);

  SyncRunReport report;
  report.mode = "push";
  report.started_at = now_iso(core);
  // Nothing was merged: the new history has no past to merge with.
  report.merged.clear();
  report.export_report = export_fresh_tree(core, data_dir, space, config, machine, workdir);

  const auto message = fmt::format("Zelt sync from {}{}", machine.name, kStartedOverMessageEnd);
  // Throws before the push when there is no commit, so the remote keeps its history.
  const git_oid commit = require_new_commit(commit_worktree(repo.get(), signature.get(), message));
  report.committed = true;
  report.commit = oid_text(commit);

  // Up to here the remote branch is as it was and a failure costs no more than repo-new.
  force_push_branch(repo.get(), config, token, network);
  report.pushed = true;
  return report;
}

// Writes the history row for either outcome: `report` is the run's report, or an object holding
// the error's text.
void log_attempt(Core& core, const SpaceSyncDir& space, const GitConfig& config, bool ok, Json report) {
  Json row = Json::object();
  row["ok"] = ok;
  row["mode"] = "push";
  row["report"] = std::move(report);
  try {
    db::with_database(core.database(), [&](db::Connection& conn) {
      insert_sync_log(core, conn, space.space_id, "sync", config.remote, std::nullopt, row);
    });
  } catch (const std::exception&) {
    // The start over happened (or failed) all the same; only its history line is missing.
  }
}

}  // namespace

// Works in three parts: build and push in repo-new, swap and clear, then bookkeeping. Errors of
// the first two are caught into `error`, so the log row is attempted either way. Errors from
// taking the locks or loading the machine identity leave at once, without a row.
SyncRunReport start_over_repository(Core& core, const std::filesystem::path& data_dir, const SpaceSyncDir& space,
                                    const GitConfig& config, const std::optional<std::string>& token) {
  const sync::SyncLockGuard lock = sync::try_begin_sync(core);
  const SyncFolderLock folder = lock_sync_folder(space.dir);
  const sync::MachineIdentity machine = sync::load_machine_identity(core, data_dir);

  std::optional<SyncRunReport> report;
  std::optional<AppError> error;
  // Must run under the locks, since it would delete a repo-new that another start over is still
  // building.
  remove_leftover_repositories(space.dir);
  try {
    report = build_and_push(core, data_dir, space, config, token, machine);
  } catch (...) {
    error = to_app_error(std::current_exception());
    std::error_code ec;
    // The error-code form does not throw for a failed removal, so the build's error stays the one
    // to answer.
    std::filesystem::remove_all(space.dir / kNewRepoFolder, ec);
  }
  if (!error) {
    try {
      // build_and_push has returned, so its repository handle is gone before the folder is
      // renamed. The remote already has the new history at this point.
      swap_in_new_repository(space.dir);
      // Comes after the swap, because a failed swap keeps the old repository and with it the state
      // that belongs to it.
      clear_space_sync_state_guarded(core, space.space_id);
    } catch (...) {
      error = to_app_error(std::current_exception());
    }
  }

  Json logged = Json::object();
  if (error) {
    logged["error"] = error->display();
  } else {
    try {
      // The callback answers whether it changed the config: false when no mark is set, true once
      // it has cleared one.
      update_git_config(core, space.dir, [](GitConfig& c) {
        if (!c.reset_by) return false;
        c.reset_by.reset();
        return true;
      });
    } catch (const std::exception&) {
      // The repository was started over; a mark left behind only asks once more.
    }
    logged = run_report_to_json(*report);
  }
  log_attempt(core, space, config, !error, std::move(logged));
  // Thrown after the log row, so a failed attempt shows in the history too.
  if (error) throw *error;
  // Without an error the build has returned, so the report is set.
  return std::move(*report);
}

// Checks what can be refused early, then hands the work to the blocking pool. The config is read
// once here, and the same copy serves the token, the export and the push.
SyncRunReport start_over_space(Core& core, std::string_view org_id) {
  sync::require_space_owner(core, org_id, "start it over");
  const auto data_dir = resolve_app_data_dir(core);
  const SpaceSyncDir space = resolve_space_sync_dir(core, data_dir, org_id);
  const auto config = load_git_config(space.dir);
  if (!config) throw AppError::other("No repository is connected");
  if (config->token_rejected_at) throw AppError::other("Needs your sign-in first.");

  std::optional<std::string> token;
  // The token is fetched before the locks are taken. Remotes that are not web remotes go on
  // without one.
  if (is_web_remote(config->remote))
    token = core.run_blocking([&] { return get_fresh_token(core, data_dir, config->remote); });
  SyncRunReport report;
  try {
    report = core.run_blocking([&] { return start_over_repository(core, data_dir, space, *config, token); });
  } catch (const AppError&) {
    // An AppError keeps its own sentence, such as "Nothing to send"; another exception saying "x"
    // becomes "Start-over task failed: x".
    throw;
  } catch (const std::exception& e) {
    throw AppError::other(fmt::format("Start-over task failed: {}", e.what()));
  }
  // Reached after a success, so a failed start over leaves the refusals and the status untouched
  // here.
  reset_sync_refusals(core);
  record_sync_success(core, space.space_id);
  return report;
}

}  // namespace zelt::git_sync
