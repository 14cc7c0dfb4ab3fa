#pragma once
// What a finished sync leaves behind for the page and the automatic sync: the
// space's entry in the sync states (last success or error, next attempt), and
// its row in the sync log.
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "git_sync/run/sync_mode.h"
#include "git_sync/space_sync/failure_class.h"

namespace zelt {
class Core;
}

namespace zelt::git_sync {

// Notes the attempt (monotonic now) and draws the spread of the space's next
// automatic round. Success (no class): last sync now_iso, no error, no
// waiting; when the run's commit did not reach the repository (`unsent`), the
// automatic sync sends it again after 30 to 90 s. Failure: the error
// (failure_sentence) and the next attempt after the class's delay.
void record_run_outcome(Core& core, std::string_view space_id, const std::optional<FailureClass>& failure,
                        const std::optional<std::string>& error_text, bool unsent = false);

// A sync that failed or was refused without a run of its own (no sign-in,
// someone else's space, a first sync after connecting): recorded as a failed
// run is, by its class, and the space's status published, so that the status
// shows the sentence until a sync succeeds.
void record_failed_sync(Core& core, std::string_view space_id, std::string_view error_text);

// A sync the user asked for that never got the lock: the sentence is shown
// until a sync succeeds, while the automatic schedule stays as it was and its
// next pass is asked to try at once (the other work will have ended).
void record_busy_refusal(Core& core, std::string_view space_id, std::string_view error_text);

// The sync log's report of a run: {"mode", "ok", "report"} in that order.
Json sync_log_report(SyncMode mode, bool ok, Json report);

// One "sync" row of the sync log, its path the repository address. Takes the
// database guard; its errors and the insert's are thrown to the caller.
void log_sync_run(Core& core, std::string_view space_id, std::string_view remote, bool ok, SyncMode mode,
                  Json report);

}  // namespace zelt::git_sync
