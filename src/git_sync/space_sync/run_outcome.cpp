#include "git_sync/space_sync/run_outcome.h"

#include <fmt/format.h>

#include "core/core.h"
#include "git_sync/sync_status.h"
#include "sync/history/sync_log.h"
#include "sync/space/sync_states.h"

namespace zelt::git_sync {

namespace {

constexpr std::string_view kOfflinePrefix = "Could not reach the repository";

// The offline sentence with its prefix once: git's own sentence for an
// unreachable server already begins with it.
std::string offline_error(std::string_view text) {
  if (text.starts_with(kOfflinePrefix)) return std::string(text);
  return fmt::format("{}: {}", kOfflinePrefix, text);
}

void publish_space_status(Core& core, std::string_view space_id) {
  SyncStatus status = compute_sync_status(core, space_id);
  status.changed = false;
  publish_sync_status(core, std::move(status));
}

}  // namespace

void record_run_outcome(Core& core, std::string_view space_id, const std::optional<FailureClass>& failure,
                        const std::optional<std::string>& error_text) {
  const auto now = core.clock().monotonic_now();
  const std::string now_text = now_iso(core);
  auto states = sync::lock_sync_states(core);
  auto& entry = states->entry(space_id);
  entry.last_attempt_at = now;
  if (!failure) {
    entry.last_sync_at = now_text;
    entry.last_error.reset();
    entry.next_attempt_at.reset();
    return;
  }
  const std::string text = error_text.value_or("");
  entry.last_error = failure->state == "offline" ? offline_error(text) : text;
  entry.next_attempt_at = now + failure->delay;
}

void record_failed_sync(Core& core, std::string_view space_id, std::string_view error_text) {
  record_run_outcome(core, space_id, classify_sync_failure(error_text), std::string(error_text));
  publish_space_status(core, space_id);
}

void record_busy_refusal(Core& core, std::string_view space_id, std::string_view error_text) {
  {
    auto states = sync::lock_sync_states(core);
    auto& entry = states->entry(space_id);
    entry.last_error = std::string(error_text);
    entry.retry_now = true;
  }
  publish_space_status(core, space_id);
}

Json sync_log_report(SyncMode mode, bool ok, Json report) {
  Json out = Json::object();
  out["mode"] = std::string(sync_mode_name(mode));
  out["ok"] = ok;
  out["report"] = std::move(report);
  return out;
}

void log_sync_run(Core& core, std::string_view space_id, std::string_view remote, bool ok, SyncMode mode,
                  Json report) {
  db::DatabaseGuard guard(core.database());
  insert_sync_log(core, guard.conn(), space_id, "sync", std::string(remote), std::nullopt,
                  sync_log_report(mode, ok, std::move(report)));
}

}  // namespace zelt::git_sync
