/*
 * Runs one sync for a caller that already holds the sync lock and leaves a log row for it.
 * Refusals are thrown before the run and leave no row. Once the run has started, its error is held
 * back until the row is written and then thrown, so the caller sees the same failure that the log
 * shows.
 */
#include "git_sync/space_sync/logged_run.h"

#include "core/core.h"
#include "core/error.h"
#include "git_sync/run/space_sync_request.h"
#include "git_sync/space_sync/https_only.h"
#include "git_sync/space_sync/run_outcome.h"
#include "git_sync/space_sync/space_sync_texts.h"

namespace zelt::git_sync {

SyncRunReport run_logged_git_sync(Core& core, const std::filesystem::path& data_dir, const SpaceSyncDir& space,
                                  const GitConfig& config, const std::optional<std::string>& token) {
  if (config.token_rejected_at) throw AppError::other(std::string(kSignInNoLongerAcceptedText));
  if (config.reset_by) throw AppError::other(started_over_refusal(*config.reset_by));
  require_https_remote(config.remote);
  if (!token) throw AppError::other("No token is stored for this repository. Sign in again, or enter one in Settings.");
  const sync::MachineIdentity machine = sync::load_machine_identity(core, data_dir);

  const GitSyncRequest request = space_sync_request(core, data_dir, space, config, machine, token, SyncMode::Sync);
  std::optional<SyncRunReport> report;
  std::optional<AppError> error;
  // Catches every type of exception, so that a failure outside AppError also gets its row and
  // reaches the caller as an AppError.
  try {
    report = run_git_sync(core, request);
  } catch (...) {
    error = to_app_error(std::current_exception());
  }
  Json logged = Json::object();
  if (error) {
    logged["error"] = error->display();
  } else {
    try {
      logged = run_report_to_json(*report);
    } catch (const std::exception&) {
      // A report that cannot be turned into JSON costs the row its details, not its success: it is
      // logged as ok with a null report.
      logged = nullptr;
    }
  }
  try {
    log_sync_run(core, space.space_id, config.remote, !error, SyncMode::Sync, std::move(logged));
  } catch (const std::exception&) {
    // The sync happened all the same; only its history line is missing.
  }
  if (error) throw *error;
  // Without an error the report is set, since run_git_sync either returned or threw.
  return std::move(*report);
}

}  // namespace zelt::git_sync
