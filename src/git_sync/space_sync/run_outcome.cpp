/*
 * Turns the end of a sync into two records: the space's entry in the sync states, which steers the
 * next attempt, and a row in the sync log. record_run_outcome writes the entry and publishes
 * nothing, so its caller has to publish the status afterwards. record_failed_sync does both steps
 * for a failure known by its sentence, while record_busy_refusal touches just the error and the
 * wish to retry.
 */
#include "git_sync/space_sync/run_outcome.h"

#include <fmt/format.h>

#include "core/core.h"
#include "git_sync/sync_jitter.h"
#include "git_sync/sync_status.h"
#include "sync/history/sync_log.h"
#include "sync/space/sync_states.h"

namespace zelt::git_sync {

namespace {

// The automatic round of a space moves by up to this much either way.
constexpr std::chrono::milliseconds kRoundSpread{30'000};
// A commit that did not reach the repository is sent again this soon.
constexpr std::chrono::milliseconds kResendSoonest{30'000};
constexpr std::chrono::milliseconds kResendLatest{90'000};

void publish_space_status(Core& core, std::string_view space_id) {
  SyncStatus status = compute_sync_status(core, space_id);
  // Neither caller reports a finished run, so there are no imported changes to announce.
  status.changed = false;
  publish_sync_status(core, std::move(status));
}

}  // namespace

void record_run_outcome(Core& core, std::string_view space_id, const std::optional<FailureClass>& failure,
                        const std::optional<std::string>& error_text, bool unsent) {
  // Times and random draws are made before the states are locked, which keeps the lock short. Both
  // draws happen on every outcome, even when the resend is not used.
  const auto now = core.clock().monotonic_now();
  const std::string now_text = now_iso(core);
  const auto spread = draw_sync_jitter(core, -kRoundSpread, kRoundSpread);
  const auto resend = draw_sync_jitter(core, kResendSoonest, kResendLatest);
  auto states = sync::lock_sync_states(core);
  auto& entry = states->entry(space_id);
  entry.last_attempt_at = now;
  entry.round_spread = spread;
  entry.log_read = true;
  // Cleared on success and failure alike, so a resend planned by an earlier run cannot outlive
  // this one.
  entry.resend_at.reset();
  if (!failure) {
    entry.last_sync_at = now_text;
    entry.last_error.reset();
    entry.next_attempt_at.reset();
    // With now at 100 s and a draw of 45 s, the commit is sent again at 145 s.
    if (unsent) entry.resend_at = now + resend;
    return;
  }
  // last_sync_at stays untouched, so the entry still tells when the space last synced.
  entry.last_error = failure_sentence(error_text.value_or(""));
  entry.next_attempt_at = now + failure->delay;
}

void record_failed_sync(Core& core, std::string_view space_id, std::string_view error_text) {
  record_run_outcome(core, space_id, classify_sync_failure(error_text), std::string(error_text));
  publish_space_status(core, space_id);
}

void record_busy_refusal(Core& core, std::string_view space_id, std::string_view error_text) {
  {
    // The inner block gives the states back before the status is computed and published.
    auto states = sync::lock_sync_states(core);
    auto& entry = states->entry(space_id);
    // Stored word for word, without the failure_sentence step that a failed run's error goes
    // through.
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
  // Held until the row is inserted, so the calling thread must not hold the database already.
  db::DatabaseGuard guard(core.database());
  insert_sync_log(core, guard.conn(), space_id, "sync", std::string(remote), std::nullopt,
                  sync_log_report(mode, ok, std::move(report)));
}

}  // namespace zelt::git_sync
