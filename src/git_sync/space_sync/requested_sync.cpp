#include "git_sync/space_sync/requested_sync.h"

#include <optional>
#include <string>

#include "core/core.h"
#include "core/error.h"
#include "git_sync/git_errors.h"
#include "git_sync/github_renewal.h"
#include "git_sync/remotes.h"
#include "git_sync/run/record_started_over.h"
#include "git_sync/run/space_sync_request.h"
#include "git_sync/space_sync/failure_class.h"
#include "git_sync/space_sync/run_outcome.h"
#include "git_sync/space_sync/space_sync_texts.h"
#include "git_sync/space_sync/sync_attempt.h"
#include "git_sync/stages/sync_stage.h"
#include "git_sync/sync_markers.h"
#include "git_sync/sync_refusals.h"
#include "git_sync/sync_status.h"

namespace zelt::git_sync {

namespace {

constexpr std::string_view kNoTokenText =
    "No token is stored for this repository. Sign in again, or enter one in Settings.";

// The `report` member of the attempt's sync log row.
Json logged_report(const SyncAttempt& attempt) {
  if (attempt.error) {
    Json failed = Json::object();
    failed["error"] = attempt.error->display();
    return failed;
  }
  try {
    return run_report_to_json(*attempt.report);
  } catch (const std::exception&) {
    return nullptr;
  }
}

// The run asked for tells its outcome as an automatic one does: the status
// shows a failure (or a commit that waits to be sent) until a sync succeeds,
// and the automatic sync counts it as the space's last run instead of piling
// in right behind it. Refused because other work held the lock: nothing ran.
void note_requested_outcome(Core& core, const SpaceSyncDir& space, const SyncAttempt& attempt) {
  if (is_already_running_error(attempt.error) == 1) return;
  const bool ok = !attempt.error;
  const auto error_text = ok ? std::nullopt : std::optional<std::string>(attempt.error->display());
  record_run_outcome(core, space.space_id, ok ? std::nullopt : std::optional(classify_sync_failure(*error_text)),
                     error_text, ok && marker_exists(space.dir, kUnsentMarker));
  SyncStatus status = compute_sync_status(core, space.space_id);
  status.changed = ok && attempt.report->import_report && attempt.report->import_report->changed;
  publish_sync_status(core, std::move(status));
}

}  // namespace

SyncRunReport run_requested_sync(Core& core, const std::filesystem::path& data_dir, const SpaceSyncDir& space,
                                 const GitConfig& config, SyncMode mode) {
  const sync::MachineIdentity machine = sync::load_machine_identity(core, data_dir);
  if (config.token_rejected_at) throw AppError::other(std::string(kSignInNoLongerAcceptedText));
  if (config.reset_by) throw AppError::other(started_over_refusal(*config.reset_by));
  std::optional<std::string> token;
  if (is_web_remote(config.remote)) {
    token = get_fresh_token(core, data_dir, config.remote);
    if (!token) throw AppError::other(std::string(kNoTokenText));
  }

  GitSyncRequest request = space_sync_request(core, data_dir, space, config, machine, token, mode);
  SyncAttempt attempt = attempt_sync([&] { return run_sync_stage(core, request); });
  if (attempt.refused_sign_in())
    settle_refused_sign_in(
        core, data_dir, space.dir, config,
        [&](const std::optional<std::string>& renewed) {
          request.token = renewed;
          return attempt_sync([&] { return run_sync_stage(core, request); });
        },
        attempt);

  if (attempt.error)
    record_started_over(core, space.dir, attempt.error->display());
  else
    reset_sync_refusals(core);
  try {
    log_sync_run(core, space.space_id, config.remote, !attempt.error, mode, logged_report(attempt));
  } catch (const std::exception&) {
    // No open database, or this thread already holds it: the run's answer
    // stands without its history line.
  }
  note_requested_outcome(core, space, attempt);
  if (attempt.error) throw *attempt.error;
  return std::move(*attempt.report);
}

}  // namespace zelt::git_sync
