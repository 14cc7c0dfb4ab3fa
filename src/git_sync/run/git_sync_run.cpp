/*
 * Carries one space through a sync: open the repository, commit leftovers, fetch and merge,
 * import, export, commit and push, with the mode deciding which steps run. GitSyncRun holds the
 * state these steps share, and they depend on their order, since each reads the HEAD, working tree
 * or markers the previous one left. Markers in the sync folder are written before the work they
 * stand for and removed once it is done, so a run that stops halfway tells the next one what to
 * repeat. Pushing can merge other computers' commits, which leads back to import, export and
 * commit for a limited number of laps. Most failures end the run as exceptions, while a refused
 * push becomes a warning.
 */
#include "git_sync/run/git_sync_run.h"

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "core/core.h"
#include "core/error.h"
#include "core/files.h"
#include "git_sync/commit_author.h"
#include "git_sync/git_errors.h"
#include "git_sync/git_library.h"
#include "git_sync/log_target.h"
#include "git_sync/remote/fetch.h"
#include "git_sync/remote/git_network.h"
#include "git_sync/remote/push.h"
#include "git_sync/repository/base_commit.h"
#include "git_sync/repository/both_changed.h"
#include "git_sync/repository/merge.h"
#include "git_sync/repository/repository.h"
#include "git_sync/repository/stale_git_locks.h"
#include "git_sync/repository/started_over.h"
#include "git_sync/repository/worktree_status.h"
#include "git_sync/run/repository_description.h"
#include "git_sync/run/run_export.h"
#include "git_sync/run/run_import.h"
#include "git_sync/run/team_sync_hooks.h"
#include "git_sync/run/waiting_marker.h"
#include "git_sync/sync_folder_lock.h"
#include "git_sync/sync_markers.h"
#include "sync/import/file_import.h"
#include "sync/space/import_report_fold.h"
#include "sync/tree/metadata_files.h"

namespace zelt::git_sync {

namespace {

constexpr std::string_view kRecoveredWarning = "Changes left by an interrupted sync were committed first.";
constexpr std::string_view kPromotedWarning = "Took the other laptop's changes before sending.";
constexpr std::string_view kPushedAfterMergeWarning =
    "Another machine had pushed meanwhile. Zelt merged and pushed again; pull to bring their changes into this Zelt.";
constexpr std::string_view kTookInAfterMergeWarning =
    "Another machine had pushed meanwhile. Zelt merged its changes, pushed again and took them in.";
// Pushes of one run at most, each with its own budget of tries (push_retries.h).
constexpr int kSendLaps = 3;
constexpr std::string_view kLeftOutWarning =
    "A commit from the repository holds paths Zelt does not write; they were left out and the rest was taken.";

// One run: its request, its repository and the report it fills.
class GitSyncRun {
 public:
  // Two times are taken: started_ from the monotonic clock, which finish() subtracts to get a
  // duration that a changed system clock cannot distort, and started_at as the text for the
  // report.
  GitSyncRun(Core& core, const GitSyncRequest& request)
      : core_(core),
        request_(request),
        sync_dir_(request.sync_folder.dir),
        database_(request.database),
        network_(git_network(core.config().hosts)),
        started_(core.clock().monotonic_now()) {
    report_.mode = std::string(sync_mode_name(request.mode));
    report_.started_at = now_iso(core);
  }

  SyncRunReport run() {
    open_repository();
    commit_leftovers();
    // Read after commit_leftovers, so recovered changes belong to the old head, and before the
    // merge, which may create or move HEAD.
    const auto old_head = head_commit_id(repo_.get());
    const bool fresh_base = !old_head || marker_exists(sync_dir_, kNoBaseMarker);
    SyncMode mode = request_.mode;
    bool promoted = false;
    // A Push alone would export over a tree that still has something to import, or that has no
    // history yet, so it becomes a Sync and fetches, merges and imports first.
    if (mode == SyncMode::Push && (!old_head || import_pending_ || marker_exists(sync_dir_, kNoBaseMarker))) {
      mode = SyncMode::Sync;
      promoted = true;
    }
    bool merged_something = false;
    if (mode != SyncMode::Push) merged_something = fetch_and_merge(mode, old_head, fresh_base);

    // Placed after the merge, so that it sees the merged tree, and before anything is imported
    // from that tree or exported over it.
    check_repository_manifest(sync::SyncTree(workdir_), request_.space_id, request_.sync_folder.is_team);
    if (const auto& refresh = team_sync_hooks(core_).refresh_host_members)
      report_.host_members = refresh(core_, request_);

    const auto manifest_text = read_file(workdir_ / sync::kManifestFile);
    const auto last_exporter = manifest_text ? manifest_machine_id(*manifest_text) : std::nullopt;
    // Without a manifest there is nothing to import, so the marker has no more work to announce;
    // left in place it would turn later pushes into syncs.
    if (!manifest_text && fresh_base) remove_marker(sync_dir_, kNoBaseMarker);
    const bool waiting_asks = waiting_asks_for_import();

    const bool importing_mode = mode == SyncMode::Pull || mode == SyncMode::Sync;
    // The import is skipped only when nothing asks for it and this machine wrote the manifest
    // last. With machine "a" and manifest id "a" it is skipped; with id "b", or no readable id,
    // the comparison is unequal and the tree is imported.
    if (manifest_text && importing_mode &&
        (fresh_base || import_pending_ || merged_something || request_.force_import || waiting_asks ||
         last_exporter != request_.machine.id)) {
      import_tree();
      if (promoted) add_warning(std::string(kPromotedWarning));
    }
    // A Fetch ends here with its merge not imported; the markers written in fetch_and_merge leave
    // that to a later run.
    if (mode == SyncMode::Fetch || mode == SyncMode::Pull) return finish();

    report_.export_report = export_working_tree(core_, request_, workdir_);
    commit_export();
    // Runs even when commit_export made no commit, because a commit from an earlier run whose push
    // failed may still be waiting.
    send(mode);
    return finish();
  }

 private:
  void open_repository() {
    // Locks go before the repository is opened, since a leftover one would make later git steps
    // fail.
    for (const auto& lock : clear_stale_git_locks(sync_dir_ / kRepoFolder))
      add_warning(lock.by_age ? fmt::format("Removed {}, which had stood for ten minutes: this computer does not "
                                            "show whether another program still works in the repository.",
                                            lock.path)
                              : fmt::format("Removed {}, which an interrupted sync or git command had left in the "
                                            "repository.",
                                            lock.path));
    repo_ = open_or_init_repository(sync_dir_ / kRepoFolder, request_.config.branch);
    ensure_origin_remote(repo_.get(), request_.config.remote);
    workdir_ = repository_workdir(repo_.get());
    write_gitattributes(workdir_);
    // The recovery commit, the merge and the export's commit all use this signature, so
    // open_repository has to run before them.
    signature_ = make_commit_signature(request_.config);
  }

  // What an interrupted run exported but did not commit goes in first, so the
  // merge never meets an unclean tree.
  void commit_leftovers() {
    // With no HEAD nothing is recovered here; commit_export makes the first commit if the merge
    // has not brought one.
    if (head_commit_id(repo_.get())) {
      const auto message = fmt::format("Zelt sync from {}: recovered changes", request_.machine.name);
      if (commit_worktree(repo_.get(), signature_.get(), message)) add_warning(std::string(kRecoveredWarning));
    }
    // The value a Push reports, as it skips fetch_and_merge, which otherwise replaces it.
    report_.merged = "none";
    import_pending_ = marker_exists(sync_dir_, kImportPendingMarker);
  }

  // Fetch, base markers and merge; true when the merge brought something in.
  bool fetch_and_merge(SyncMode mode, const std::optional<git_oid>& old_head, bool fresh_base) {
    sync::report_progress(request_.progress, "git:fetch", 0, 1);
    const auto tip = fetch();
    report_.fetched = tip.has_value();

    std::optional<git_oid> base;
    // With no usable base the old base marker is dropped. Only a Fetch notes this for later,
    // because Pull and Sync go on to the import in the same run.
    if (fresh_base) {
      remove_marker(sync_dir_, kBaseCommitMarker);
      if (mode == SyncMode::Fetch) write_marker(sync_dir_, kNoBaseMarker, "");
    } else if (import_pending_) {
      // An earlier merge still waits for its import, so its recorded base is kept. Writing a new
      // one from today's old head would lose sight of what that merge brought in.
      base = read_base_commit(sync_dir_);
    } else {
      base = write_base_commit(old_head, tip, repo_.get(), sync_dir_);
    }
    // The remote has no such branch yet, so there is nothing to merge; the base markers above are
    // already settled.
    if (!tip) return false;

    detect_started_over(repo_.get(), *tip);
    sync::report_progress(request_.progress, "git:merge", 0, 1);
    const auto outcome =
        merge_fetched_branch(repo_.get(), *tip, request_.config, signature_.get(), request_.tree_limits);
    report_.merged = outcome.merged;
    report_.conflicts_resolved = static_cast<std::uint64_t>(outcome.conflicts);
    note_left_out(outcome.left_out);
    if (outcome.merged == "none") return false;

    const auto new_head = head_commit_id(repo_.get());
    if (base && old_head && new_head) {
      // Written as soon as the merge is done, so that a run which stops before import_tree
      // finishes makes the next one import. A marker that already stands keeps its older base.
      if (!import_pending_) write_marker(sync_dir_, kImportPendingMarker, oid_text(*base));
      // Taken from the old head, because the merged head already contains the tip. Histories with
      // no common commit fall back to old_head, which leaves no local changes between the base and
      // the old head.
      const auto local_base = merge_base(repo_.get(), *old_head, *tip).value_or(*old_head);
      forget_seen_for_both_changed(repo_.get(), workdir_, request_.space_id, local_base, *old_head, *new_head,
                                   database_);
    }
    return true;
  }

  std::optional<git_oid> fetch() {
    try {
      return fetch_remote_branch(repo_.get(), request_.config, request_.token, network_);
    } catch (const AppError& error) {
      // Only a team space's access error is offered to the hook, which may supply a replacement
      // error; in all other cases the original exception goes on unchanged.
      if (!request_.sync_folder.is_team || !is_no_access_error(error)) throw;
      const auto& access_lost = team_sync_hooks(core_).fetch_access_lost;
      if (!access_lost) throw;
      if (auto instead = access_lost(core_, request_, error)) throw std::move(*instead);
      throw;
    }
  }

  // The `id` of the manifest's `machine` object when it is text.
  static std::optional<std::string> manifest_machine_id(const std::string& text) {
    // Parsing without exceptions gives a discarded value for broken JSON, which is no object, so
    // the result is nullopt and run() treats the manifest as another machine's.
    const Json manifest = Json::parse(text, nullptr, false);
    if (!manifest.is_object()) return std::nullopt;
    const auto machine = manifest.find("machine");
    if (machine == manifest.end() || !machine->is_object()) return std::nullopt;
    const auto id = machine->find("id");
    if (id == machine->end() || !id->is_string()) return std::nullopt;
    return id->get<std::string>();
  }

  bool waiting_asks_for_import() {
    // The marker lists references an earlier import could not resolve. Its presence alone does not
    // force an import: the database is asked whether the list now calls for one.
    const auto text = read_marker(sync_dir_, kWaitingMarker);
    if (!text) return false;
    return database_([&](db::Connection& conn) { return check_waiting_marker(conn, *text); });
  }

  void import_tree() {
    auto imported = import_working_tree(core_, request_, workdir_);
    // Markers go only after the import has returned; if it throws, they stay and the next run
    // imports again.
    remove_marker(sync_dir_, kImportPendingMarker);
    remove_marker(sync_dir_, kNoBaseMarker);
    // Copied out before `imported` is moved into the report below. The new list replaces the old
    // marker whole, so references that have since arrived drop out.
    const std::vector<std::string> awaited(imported.awaited_references.begin(), imported.awaited_references.end());
    if (awaited.empty())
      remove_marker(sync_dir_, kWaitingMarker);
    else
      write_marker(sync_dir_, kWaitingMarker, write_json_string_list(awaited));
    // A run can import a second time after a push that merged; that report is folded into the
    // first instead of replacing it.
    if (report_.import_report)
      sync::fold_import_report(*report_.import_report, std::move(imported));
    else
      report_.import_report = std::move(imported);
  }

  // Commits the export when it changed more than its own bookkeeping (true);
  // else puts the bookkeeping files back as HEAD has them.
  bool commit_export() {
    sync::report_progress(request_.progress, "git:commit", 0, 1);
    // One snapshot serves both the decision and the staging, so what is committed is what was
    // judged. It has to be taken after the export has written its files.
    const WorktreeChanges changes(repo_.get());
    const auto paths = changes.paths();
    // Without a HEAD the export is committed whatever it holds, since there is nothing to compare
    // it with or restore from.
    if (!head_commit_id(repo_.get()) || has_real_changes(paths, repo_.get())) {
      // Both callers set export_report just before calling, which this dereference relies on.
      const auto& exported = *report_.export_report;
      const auto message = fmt::format("Zelt sync from {}: {} records, {} documents, {} workspace files",
                                       request_.machine.name, exported.records, exported.documents,
                                       exported.workspace_files);
      if (const auto commit = commit_worktree(repo_.get(), signature_.get(), message, changes)) {
        report_.committed = true;
        report_.commit = oid_text(*commit);
        return true;
      }
    } else if (!paths.empty()) {
      // An export that touched only manifest.json, for example, ends here, and the next run does
      // not find it as a leftover to recover.
      restore_paths_from_head(repo_.get(), paths);
    }
    return false;
  }

  // Pushes, and sends what taking in other computers' commits changed here:
  // a record merged field by field, or kept because this computer's was
  // newer, differs from the merged tree, so it is exported and committed and
  // the push goes again, at most kSendLaps pushes in all; the last one leaves
  // what it merged to the next run's import.
  void send(SyncMode mode) {
    // With kSendLaps at 3, laps 1 and 2 may take in merged commits and go round again; lap 3
    // passes false, so push() returns false and the loop ends.
    for (int lap = 1; push(mode, lap < kSendLaps); ++lap) {
      report_.export_report = export_working_tree(core_, request_, workdir_);
      // If the new export matches the merged tree there is no commit to send, and the push already
      // made was enough.
      if (!commit_export()) return;
    }
  }

  // A failed push never fails the run: the commit waits for the next one,
  // and the unsent marker tells the status why. Another computer's commits
  // merged on the way are taken in here (true) by a run that imports and may
  // `take_in`; otherwise they wait for the next import.
  bool push(SyncMode mode, bool take_in) {
    if (!head_commit_id(repo_.get())) return false;
    sync::report_progress(request_.progress, "git:push", 0, 1);
    const PushRetryRun retry{sync_dir_, workdir_, request_.space_id, &database_, request_.tree_limits};
    const ContendedPush outcome = push_through_contention(core_, repo_.get(), request_.config, request_.token,
                                                          network_, retry, signature_.get(), request_.push_budget);
    note_left_out(outcome.left_out);
    if (!outcome.pushed) {
      // first_error is set whenever no push got through. last_error stays empty when the budget
      // allows a single try, and first_error then stands in for it.
      const AppError& last = outcome.last_error ? *outcome.last_error : *outcome.first_error;
      add_warning(fmt::format("Push failed; the commit is kept and pushed next time. {} {}",
                              outcome.first_error->display(), last.display()));
      write_marker(sync_dir_, kUnsentMarker, last.display());
      report_.pushed = false;
      return false;
    }
    report_.pushed = true;
    remove_marker(sync_dir_, kUnsentMarker);
    if (!outcome.merged_other_commits) return false;
    // `mode` is the one run() settled on, so a Push that was turned into a Sync takes the commits
    // in, while a plain Push only recommends a pull.
    if (mode != SyncMode::Sync || !take_in) {
      report_.pull_recommended = true;
      add_warning_once(kPushedAfterMergeWarning);
      return false;
    }
    // The push has merged a newer tree than the one run() checked, so the check is repeated before
    // importing it.
    check_repository_manifest(sync::SyncTree(workdir_), request_.space_id, request_.sync_folder.is_team);
    import_tree();
    add_warning_once(kTookInAfterMergeWarning);
    return true;
  }

  // The merge never wrote these files; each is named the way the import
  // names a path it passes over.
  void note_left_out(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    add_warning(std::string(kLeftOutWarning));
    for (const auto& path : paths) add_warning(sync::unsafe_path_warning(path));
  }

  void add_warning_once(std::string_view warning) {
    // Several laps can raise the same warning; it is recognised by its whole text.
    if (std::find(report_.warnings.begin(), report_.warnings.end(), warning) == report_.warnings.end())
      add_warning(std::string(warning));
  }

  void add_warning(std::string warning) {
    // Logged first, because the next line moves the text away.
    core_.log().warn(kGitSyncLogTarget, "[sync] {}: {}", request_.space_id, warning);
    report_.warnings.push_back(std::move(warning));
  }

  SyncRunReport finish() {
    const auto elapsed = core_.clock().monotonic_now() - started_;
    // A negative span is raised to 0 before the cast, which would otherwise turn it into a huge
    // unsigned number.
    report_.duration_ms =
        static_cast<std::uint64_t>(std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
    // Moves the report out, so finish() has to be the last step of a run.
    return std::move(report_);
  }

  Core& core_;
  // Only a reference: the request must outlive the run.
  const GitSyncRequest& request_;
  const std::filesystem::path sync_dir_;
  sync::DatabaseRunner database_;
  const GitNetwork network_;
  const std::chrono::steady_clock::time_point started_;
  SyncRunReport report_;
  Repository repo_;
  std::filesystem::path workdir_;
  Signature signature_;
  // The marker as it stood at the start of the run; import_tree removes the file but leaves this
  // value.
  bool import_pending_ = false;
};

}  // namespace

SyncRunReport run_git_sync(Core& core, const GitSyncRequest& request) {
  ensure_git_library();
  // Another Zelt process on this data directory is refused for the whole run.
  const SyncFolderLock folder = lock_sync_folder(request.sync_folder.dir);
  if (!has_blank_commit_author(request.config)) return GitSyncRun(core, request).run();
  // The caller's request is const, so the author is filled in on a copy, which lives until run()
  // returns.
  GitSyncRequest authored = request;
  fill_blank_commit_author(authored.config, request.machine, core.config().hosts.author_mail_domain);
  return GitSyncRun(core, authored).run();
}

}  // namespace zelt::git_sync
