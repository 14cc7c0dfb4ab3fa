#pragma once
// The sync history of a space: the rows of `sync_log`, newest first.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/db/connection.h"
#include "core/json.h"

namespace zelt {

class Core;

struct SyncLogEntry {
  std::string id;
  std::string kind;
  std::optional<std::string> path;
  std::optional<std::string> peer_machine;
  std::string created_at;
  Json report;  // the stored report; null when its text is not JSON
};

// Adds one row: a new id, the kind ("export", "import" or "sync"), the path and
// peer machine when known, the report as compact JSON text and now_iso as its
// time. AppError Database.
void insert_sync_log(Core& core, db::Connection& conn, std::string_view space_id, std::string_view kind,
                     const std::optional<std::string>& path, const std::optional<std::string>& peer_machine,
                     const Json& report);

// The space's own rows, plus the rows without a space when the space is not a
// team space; at most `limit`, newest first. The caller holds the database guard.
std::vector<SyncLogEntry> list_sync_log(db::Connection& conn, std::string_view space_id, std::int64_t limit);

// {"id", "kind", "path", "peer_machine", "created_at", "report"} in this order;
// the objects inside the report with their members in ascending name order.
Json sync_log_entry_json(const SyncLogEntry& entry);

}  // namespace zelt
