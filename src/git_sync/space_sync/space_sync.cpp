/*
 * Takes one space from its first checks to its published status. After the early refusals it
 * claims the sync states, publishes "syncing" and runs git under the sync lock. From then on
 * errors are kept in the attempt instead of thrown, so that a refused sign-in can be settled,
 * perhaps with a second run that replaces the attempt. The last part turns that attempt into a log
 * row, a schedule and a status, and then throws or returns.
 */
#include "git_sync/space_sync/space_sync.h"

#include <filesystem>
#include <optional>

#include "core/core.h"
#include "core/error.h"
#include "core/utf8_text.h"
#include "git_sync/git_errors.h"
#include "git_sync/github_renewal.h"
#include "git_sync/run/space_sync_request.h"
#include "git_sync/sign_in_rejection.h"
#include "git_sync/space_sync/https_only.h"
#include "git_sync/space_sync/locked_run.h"
#include "git_sync/space_sync/run_outcome.h"
#include "git_sync/space_sync/sign_in_refusal.h"
#include "git_sync/space_sync/space_sync_texts.h"
#include "git_sync/space_sync/sync_attempt.h"
#include "git_sync/stored_sign_ins.h"
#include "git_sync/sync_markers.h"
#include "git_sync/sync_refusals.h"
#include "git_sync/sync_status.h"
#include "sync/space/machine_identity.h"
#include "sync/space/sync_states.h"

namespace zelt::git_sync {

namespace {

// Holds the space's claim on the sync states until it goes away.
class RunningSpace {
 public:
  RunningSpace(Core& core, std::string_view space_id) : core_(core), space_id_(space_id) {
    // Check and claim happen under one hold of the states, so two threads cannot both find them
    // free.
    auto states = sync::lock_sync_states(core);
    // Also refuses a second sync of the same space. Throwing here leaves the other claim alone,
    // because the destructor of a half-built object does not run.
    if (states->running_space) throw AppError::other("A sync is already running");
    states->running_space = space_id_;
  }
  // Covers the exits by exception that have no clear() of their own.
  ~RunningSpace() { clear(); }
  RunningSpace(const RunningSpace&) = delete;
  RunningSpace& operator=(const RunningSpace&) = delete;
  void clear() { clear_running_space(core_, space_id_); }

 private:
  Core& core_;
  std::string space_id_;
};

SyncAttempt run_locked(Core& core, const SpaceSyncDir& space, const GitSyncRequest& request) {
  // Used for the first run and the retry alike, so each takes the lock anew and checks the role
  // again. Between them the lock is free, as the sign-in check may block on the network.
  return attempt_sync([&] { return run_locked_git_sync(core, space.is_team, space.space_id, request); });
}

void publish_status(Core& core, std::string_view space_id, bool changed) {
  SyncStatus status = compute_sync_status(core, space_id);
  status.changed = changed;
  publish_sync_status(core, std::move(status));
}

}  // namespace

void clear_running_space(Core& core, std::string_view space_id) {
  auto states = sync::lock_sync_states(core);
  if (states->running_space && *states->running_space == space_id) states->running_space.reset();
}

SyncRunReport run_space_sync(Core& core, const SpaceSyncDir& space, const GitConfig& config, SyncMode mode) {
  std::filesystem::path data_dir;
  sync::MachineIdentity machine;
  std::optional<std::string> token;
  try {
    data_dir = resolve_app_data_dir(core);
    machine = sync::load_machine_identity(core, data_dir);
    if (config.token_rejected_at) throw AppError::other(std::string(kSignInNoLongerAcceptedText));
    if (config.reset_by) throw AppError::other(started_over_refusal(*config.reset_by));
    // A folder path skips the token, so it gets the sentence of require_https_remote below and not
    // one about a missing token.
    if (ascii_lower(config.remote).starts_with("http")) {
      token = get_fresh_token(core, data_dir, config.remote);
      if (!token) throw AppError::other(std::string(kNoTokenStoredText));
    }
  } catch (const AppError& refusal) {
    // Recorded with a next attempt, but without a log row: no run was started.
    record_failed_sync(core, space.space_id, refusal.display());
    throw;
  }

  // Another space's sync: not this space's failure (a "sync now" that gives
  // up waiting records it, see sync_space_now).
  RunningSpace running(core, space.space_id);
  if (space.is_team && !is_own_space(core, space.space_id)) {
    // The claim goes first, so that the status published by record_failed_sync is not computed
    // while the space still counts as running.
    running.clear();
    record_failed_sync(core, space.space_id, kNotYourSpaceText);
    throw AppError::other(std::string(kNotYourSpaceText));
  }

  SyncStatus syncing = compute_sync_status(core, space.space_id);
  syncing.state = "syncing";
  syncing.text = "Syncing";
  syncing.changed = false;
  publish_sync_status(core, std::move(syncing));

  GitSyncRequest request = space_sync_request(core, data_dir, space, config, machine, token, mode);

  SyncAttempt result;
  try {
    // Checked inside the try, so a refused address becomes the attempt's error and is logged and
    // scheduled like a failed run.
    require_https_remote(config.remote);
    result = run_locked(core, space, request);
  } catch (const AppError& e) {
    result.error = e;
  }
  if (result.refused_sign_in())
    settle_refused_sign_in(
        core, data_dir, space.dir, config,
        [&](const std::optional<std::string>& renewed) {
          // The retry reuses the request and changes the token alone. Both captures are
          // references, so request has to outlive the settling.
          request.token = renewed;
          return run_locked(core, space, request);
        },
        result);

  // The role can be lost between the check above and the one made under the lock. That second
  // refusal is known by its sentence and ends like the first, without a log row.
  if (result.error && result.error->display() == kNotYourSpaceText) {
    running.clear();
    record_failed_sync(core, space.space_id, kNotYourSpaceText);
    throw *result.error;
  }

  // Read after the settling, which may have replaced the first attempt's result or error.
  const bool ok = !result.error;
  const std::optional<std::string> error_text =
      ok ? std::nullopt : std::optional<std::string>(result.error->display());
  Json report;
  if (ok) {
    reset_sync_refusals(core);
    try {
      report = run_report_to_json(*result.report);
    } catch (const std::exception&) {
      // The sync still counts as a success; its row carries a null report.
      report = nullptr;
    }
  } else {
    record_started_over(core, space.dir, *error_text);
    report = Json::object();
    report["error"] = *error_text;
  }
  // When other work held the lock, both the log row and the schedule are skipped, so the entry
  // keeps its earlier error and next attempt. The status is still published and the error still
  // thrown.
  const bool other_work_held_the_lock = is_already_running_error(result.error) == 1;
  if (!other_work_held_the_lock) {
    try {
      log_sync_run(core, space.space_id, config.remote, ok, mode, std::move(report));
    } catch (const std::exception&) {
      // The sync happened all the same; only its history line is missing.
    }
  }

  const std::optional<FailureClass> failure =
      ok ? std::nullopt : std::optional<FailureClass>(classify_sync_failure(*error_text));
  // Taken before the report is moved out at the end. A run without an import report counts as
  // unchanged.
  const bool changed = ok && result.report->import_report && result.report->import_report->changed;
  // Released before the outcome is recorded and the status computed, or the final status could
  // still find the space claimed.
  running.clear();
  if (!other_work_held_the_lock)
    record_run_outcome(core, space.space_id, failure, error_text, ok && marker_exists(space.dir, kUnsentMarker));
  publish_status(core, space.space_id, changed);
  // Thrown last, so the log, the schedule and the status are settled before the caller hears of
  // the failure.
  if (!ok) throw *result.error;
  return std::move(*result.report);
}

}  // namespace zelt::git_sync
