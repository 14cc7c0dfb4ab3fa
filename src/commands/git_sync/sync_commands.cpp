/*
 * Runs a sync on request in two ways. Both check the space, find its folder, load its
 * configuration, sync through run_blocking_work and return the report as JSON. git_sync_now first
 * clears the space's retry schedule. git_sync_run does not touch that schedule here, but needs a
 * known action and an https remote before it starts.
 */
#include "commands/git_sync/sync_commands.h"

#include <fmt/format.h>

#include "core/blocking_work.h"
#include "commands/git_sync/auto_sync.h"
#include "commands/git_sync/sync_args.h"
#include "core/error.h"
#include "core/utf8_text.h"
#include "git_sync/git_config.h"
#include "git_sync/run/sync_run_report.h"
#include "git_sync/space_sync/https_only.h"
#include "git_sync/space_sync/requested_sync.h"
#include "git_sync/space_sync/sync_now.h"
#include "git_sync/sync_dirs.h"
#include "sync/space/own_space.h"
#include "sync/space/sync_states.h"

namespace zelt::commands {

namespace {

constexpr std::string_view kSyncTaskFailed = "Sync task failed";

}  // namespace

Json git_sync_now(CallContext& ctx) {
  auto args = ctx.args<SpaceArgs>();
  Core& core = ctx.core();
  sync::ensure_own_space(core, args.org_id);
  const auto data_dir = resolve_app_data_dir(core);
  const auto space = git_sync::resolve_space_sync_dir(core, data_dir, args.org_id);
  const auto config = git_sync::load_git_config(space.dir);
  if (!config) throw AppError::other("Sync is off");
  {
    // The block bounds the lock: the states are released before the sync starts, or they would
    // stay locked for its whole run.
    auto states = sync::lock_sync_states(core);
    auto& entry = states->entry(args.org_id);
    // The planned next attempt and the retry request are both dropped, as the sync starts right
    // now.
    entry.next_attempt_at.reset();
    entry.retry_now = false;
  }
  const auto report =
      run_blocking_work(core, kSyncTaskFailed, [&] { return git_sync::sync_space_now(core, space, *config); });
  return git_sync::run_report_declared_json(report);
}

Json git_sync_run(CallContext& ctx) {
  auto args = ctx.args<RunArgs>();
  Core& core = ctx.core();
  sync::ensure_own_space(core, args.org_id);
  const auto data_dir = resolve_app_data_dir(core);
  const auto space = git_sync::resolve_space_sync_dir(core, data_dir, args.org_id);
  const auto config = git_sync::load_git_config(space.dir);
  // The order of the checks decides which error a call with several faults gets: first the missing
  // repository, then the unknown action, the blank id and last the remote.
  if (!config) throw AppError::other("No repository is connected");
  // Kept as text beside the parsed mode, so that the error can quote what was asked.
  const std::string mode_text = args.mode.value_or("sync");
  const auto mode = git_sync::parse_sync_mode(mode_text);
  if (!mode) throw AppError::other(fmt::format("Unknown sync action: {}", mode_text));
  if (trim_white_space(args.org_id).empty()) throw AppError::other("No organization is signed in");
  git_sync::require_https_remote(config->remote);
  const auto report = run_blocking_work(
      core, kSyncTaskFailed, [&] { return git_sync::run_requested_sync(core, data_dir, space, *config, *mode); });
  return git_sync::run_report_declared_json(report);
}

}  // namespace zelt::commands
