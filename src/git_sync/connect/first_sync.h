#pragma once
// The first sync of a space just connected to a repository. It only fetches
// at first and compares what the repository holds with what this computer
// holds for the space; when both hold knowledge and the user has not said how
// they go together, it stops and asks. Otherwise (or with the user's answer:
// add both, replace this computer's knowledge, or mirror the repository) it
// runs the whole sync, importing the repository's tree in any case.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/json.h"
#include "git_sync/git_config.h"
#include "git_sync/run/sync_run_report.h"
#include "git_sync/stages/local_contents.h"
#include "git_sync/sync_dirs.h"

namespace zelt {
class Core;
}

namespace zelt::git_sync {

struct FirstSyncResult {
  bool needs_choice = false;
  std::optional<ContentSummary> remote;
  std::optional<ContentSummary> local;
  std::optional<SyncRunReport> report;  // none exactly when a choice is needed
};

// {documents, nodes, cases, machines, shared_documents}
Json content_summary_json(const ContentSummary& summary);
// {needs_choice, remote, local, report}, the report in its declared order.
Json first_sync_result_json(const FirstSyncResult& result);

// The first sync itself, with the space's git.json already saved. `join` is
// "add", "replace" or "mirror" (exact), or none to ask when both sides hold
// knowledge. With `forget_foreign`, a repository that belongs to another space
// disconnects the space again. Blocking: runs on the blocking pool; the sync
// lock is taken (and waited for) by each of its two runs.
FirstSyncResult first_sync_after_connect(Core& core, const std::filesystem::path& data_dir, const GitConfig& config,
                                         const SpaceSyncDir& space, const std::optional<std::string>& join,
                                         bool forget_foreign);

// A step of connecting that failed after git.json was saved: the status
// shows the failure until a sync succeeds, and the sync log keeps it as a
// failed sync (unless other work held the lock all along), so that it shows
// after a restart too.
void record_failed_connect(Core& core, std::string_view space_id, std::string_view remote, const AppError& failure);

// The shared end of every connect command: the space's sync folder, the first
// sync on the blocking pool ("Connect task failed: {}" when that task itself
// fails) and, when it synced, the refusal count reset and the success
// recorded. AppError Other "No organization is signed in" for a blank space id.
FirstSyncResult connect_and_sync_space(Core& core, std::string_view org_id, const GitConfig& config,
                                       const std::optional<std::string>& join, bool forget_foreign);

}  // namespace zelt::git_sync
