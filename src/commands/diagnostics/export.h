#pragma once
// `diagnostics_export`: the support archive of this installation.
#include <vector>

#include "core/json.h"
#include "dispatch/call_context.h"
#include "sync/history/sync_log.h"

namespace zelt {

// The history as the archive carries it: per row `created_at`, `had_peer`,
// `host` (of a repository URL, never the path), `id`, `kind` and the sanitized `report`.
Json sanitized_sync_history(const std::vector<SyncLogEntry>& entries);

namespace commands {
Json diagnostics_export(CallContext& ctx);
}  // namespace commands

}  // namespace zelt
